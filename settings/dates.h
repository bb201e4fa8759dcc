// A small calendar: a compact date, the Gregorian leap-year rule, month
// lengths, stepping by a day or a month, and the local date. The start-up
// step fixes today's, tomorrow's and yesterday's dates.
#pragma once

#include <cstdint>

struct Date {
  uint8_t day;    // 1 to 31
  uint8_t month;  // 1 to 12
  uint16_t year;  // full year
  bool operator==(const Date&) const = default;
};

// Start-up values (fields of the settings layer's state, settings/state.h).
extern Date& TodayDate;
extern Date& StartDate;
extern Date& Tomorrow;
extern Date& Yesterday;
// Day of the week of TodayDate: 0 Sunday to 6 Saturday.
extern uint8_t& WeekDay;

bool IsLeapYear(uint16_t year);
// Days of the date's month in its year; 0 when the month is not 1 to 12.
uint8_t DaysInMonth(const Date& d);
void PrevDay(Date& d);
void NextDay(Date& d);
// The next month; the day is left as it is, even past the month's end.
void NextMonth(Date& d);
// The local date; also sets WeekDay.
void GetToday(Date& d);

// Start-up step.
void InitDates();
