/*
 * Steps dates in place, carrying from day to month to year, with DaysInMonth deciding where a
 * month ends. The named dates are references into SettingsLayer, so InitDates writes the shared
 * state. It reads the clock once and steps copies of that date, so the three days stay consecutive
 * even around midnight.
 */
#include "settings/dates.h"

#include "platform/platform.h"
#include "settings/state.h"

Date& TodayDate = SettingsLayer.TodayDate;
Date& StartDate = SettingsLayer.StartDate;
Date& Tomorrow = SettingsLayer.Tomorrow;
Date& Yesterday = SettingsLayer.Yesterday;
uint8_t& WeekDay = SettingsLayer.WeekDay;

namespace {

constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
constexpr uint8_t kFebruary = 2;
constexpr uint8_t kDecember = 12;

}  // namespace

bool IsLeapYear(uint16_t year) {
  // Century years need division by 400: 1900 is a common year, 2000 a leap year.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint8_t DaysInMonth(const Date& d) {
  if (d.month < 1 || d.month > kDecember) return 0;
  if (d.month == kFebruary && IsLeapYear(d.year)) return 29;
  return kMonthDays[d.month - 1];
}

void PrevDay(Date& d) {
  if (d.day > 1) {
    --d.day;
    return;
  }
  if (d.month <= 1) {
    d.month = kDecember;
    --d.year;
  } else {
    --d.month;
  }
  // Month and year must already be stepped back here: 1 March 2024 becomes 29 February.
  d.day = DaysInMonth(d);
}

void NextMonth(Date& d) {
  ++d.month;
  if (d.month > kDecember) {
    d.month = 1;
    ++d.year;
  }
}

void NextDay(Date& d) {
  if (DaysInMonth(d) > d.day) {
    ++d.day;
    return;
  }
  d.day = 1;
  NextMonth(d);
}

void GetToday(Date& d) {
  const platform::LocalTime t = platform::CurrentClock().Local();
  d.day = static_cast<uint8_t>(t.day);
  d.month = static_cast<uint8_t>(t.month);
  d.year = static_cast<uint16_t>(t.year);
  WeekDay = static_cast<uint8_t>(t.weekday);
}

void InitDates() {
  GetToday(TodayDate);
  Tomorrow = TodayDate;
  NextDay(Tomorrow);
  Yesterday = TodayDate;
  PrevDay(Yesterday);
  StartDate = TodayDate;
}
