/*
 * Tests the calendar arithmetic (leap years, month lengths, steps by a day or a month) and the
 * dates that start-up takes from the host's clock. The steps change their argument in place, and
 * the clock is a fake one set by the test. A Date is written day, month, year, but the clock's
 * base begins with the year.
 */
#include "settings/dates.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/fake_host.h"

// Shown in failure messages as day.month.year.
void PrintTo(const Date& d, std::ostream* os) {
  *os << int(d.day) << '.' << int(d.month) << '.' << d.year;
}

namespace {

// 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 and 0 divide by 400.
TEST(IsLeapYearTest, GregorianRule) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_TRUE(IsLeapYear(0));
  EXPECT_FALSE(IsLeapYear(2100));
}

TEST(DaysInMonthTest, TableLeapFebruaryAndOutOfRange) {
  const struct {
    Date d;
    int days;
  } cases[] = {
      {{1, 1, 2023}, 31},  {{1, 2, 2023}, 28}, {{1, 2, 2024}, 29},
      {{1, 2, 1900}, 28},  {{1, 2, 2000}, 29}, {{1, 4, 2023}, 30},
      {{1, 12, 2023}, 31}, {{1, 0, 2023}, 0},  {{1, 13, 2023}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysInMonth(c.d), c.days) << ::testing::PrintToString(c.d);
  }
}

enum class Step { kPrevDay, kNextDay, kNextMonth };

struct StepCase {
  Step step;
  Date from;
  Date to;
};

void PrintTo(const StepCase& c, std::ostream* os) { PrintTo(c.from, os); }

class DateStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(DateStepTest, Steps) {
  const StepCase& c = GetParam();
  // A copy, because the step functions overwrite the date they are given.
  Date d = c.from;
  switch (c.step) {
    case Step::kPrevDay:
      PrevDay(d);
      break;
    case Step::kNextDay:
      NextDay(d);
      break;
    case Step::kNextMonth:
      NextMonth(d);
      break;
  }
  EXPECT_EQ(d, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, DateStepTest,
    ::testing::Values(
        StepCase{Step::kNextDay, {28, 2, 2023}, {1, 3, 2023}},
        StepCase{Step::kNextDay, {28, 2, 2024}, {29, 2, 2024}},
        StepCase{Step::kNextDay, {29, 2, 2024}, {1, 3, 2024}},
        StepCase{Step::kNextDay, {31, 12, 2023}, {1, 1, 2024}},
        StepCase{Step::kNextDay, {30, 4, 2023}, {1, 5, 2023}},
        StepCase{Step::kNextDay, {15, 6, 2023}, {16, 6, 2023}},
        // A month outside 1 to 12 has no days: the next month follows.
        StepCase{Step::kNextDay, {5, 13, 2023}, {1, 1, 2024}},
        StepCase{Step::kPrevDay, {1, 3, 2024}, {29, 2, 2024}},
        StepCase{Step::kPrevDay, {1, 3, 2023}, {28, 2, 2023}},
        StepCase{Step::kPrevDay, {1, 1, 2024}, {31, 12, 2023}},
        StepCase{Step::kPrevDay, {1, 5, 2023}, {30, 4, 2023}},
        StepCase{Step::kPrevDay, {16, 6, 2023}, {15, 6, 2023}},
        StepCase{Step::kNextMonth, {31, 1, 2023}, {31, 2, 2023}},
        StepCase{Step::kNextMonth, {15, 12, 2023}, {15, 1, 2024}}));

TEST(InitDatesTest, TodayTomorrowYesterdayAndWeekDay) {
  platform::testing::FakeHost host;
  // Friday, 1 March 2024, in a leap year.
  host.clock.SetLocalBase({2024, 3, 1, 23, 59, 0, 5});
  // One minute before midnight the date must still be 1 March, and yesterday must fall on the leap
  // day.
  InitDates();
  EXPECT_EQ(TodayDate, (Date{1, 3, 2024}));
  EXPECT_EQ(StartDate, TodayDate);
  EXPECT_EQ(Tomorrow, (Date{2, 3, 2024}));
  EXPECT_EQ(Yesterday, (Date{29, 2, 2024}));
  EXPECT_EQ(WeekDay, 5);

  // Sunday, 31 December 2023.
  host.clock.SetLocalBase({2023, 12, 31, 8, 0, 0, 0});
  // InitDates() is not called again: GetToday() alone must bring WeekDay from 5 to 0, which is
  // Sunday.
  Date d{};
  GetToday(d);
  EXPECT_EQ(d, (Date{31, 12, 2023}));
  EXPECT_EQ(WeekDay, 0);
}

}  // namespace
