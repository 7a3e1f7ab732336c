// Date-time values as the host and the settings file use them: days since 1899-12-30, time of day as the fraction.
#pragma once

#include <cstdint>

namespace retracer {

using DateTime = double;

// Days from 1899-12-30 to 1970-01-01.
inline constexpr double kUnixEpochDays = 25569.0;
inline constexpr int kSecondsPerDay = 86400;

struct CalendarTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// False (and `out` untouched) for a date outside 1..9999 or a day that does not exist.
bool TryEncodeDate(int year, int month, int day, DateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out);

// The calendar fields of a value. The whole part gives the day (truncated toward zero, as the value's
// sign only belongs to the day), the fraction's magnitude the time, rounded to the millisecond.
CalendarTime DecodeDateTime(DateTime value);

// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(int year, int month, int day);

}  // namespace retracer
