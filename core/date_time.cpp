// Calendar arithmetic on day counts since 1899-12-30 (proleptic Gregorian calendar).
#include "core/date_time.h"

#include <cmath>

namespace retracer {
namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day ends the year. January and February belong to
  // the year before: 2000-02-29 is handled as year 1999 with doy 365.
  y -= m <= 2;
  // Rounding the 400-year era toward minus infinity for negative years keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // doy is the day within the March-based year, 0..365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The era's 146097 days and the day within the era give a count from 0000-03-01; subtracting
  // 719468 moves its origin to 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Like DaysFromCivil, the era is floored for negative counts so that doe stays within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The subtracted and added terms cancel the leap days within the era, so plain division by 365
  // gives the year of the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Months 1 and 2 were counted in the March-based year before, so they move forward into the next
  // calendar year.
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
  // The month is not tested on its own: DaysInMonth gives 0 outside 1..12, so every day fails the
  // check. 2023-02-29 also fails, since February 2023 has 28 days.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) +
        kUnixEpochDays;
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  // For example, 12:00:00.000 is 43200000 ms, which gives 0.5 of a day.
  out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  return true;
}

CalendarTime DecodeDateTime(DateTime value) {
  CalendarTime t;
  // NaN, infinities and values beyond 3e6 days give the default 1899-12-30 00:00:00, so the later
  // integer casts stay in range.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return t;  // far outside the calendar
  double whole = std::trunc(value);
  // For -1.25, whole is -1 and ms is 0.25 × 86400000 = 21600000, so the result is 1899-12-29
  // 06:00.
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  // For example, 0.99999999999 rounds to 86400000 ms and becomes 00:00 of day 1.
  if (ms >= 86400000) {  // rounding reached the next midnight
    ms -= 86400000;
    whole += value < 0 ? -1 : 1;
  }
  // Moves the day count from the 1899-12-30 origin to the 1970 origin that CivilFromDays expects.
  CivilFromDays(static_cast<int64_t>(whole) - static_cast<int64_t>(kUnixEpochDays), t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

int DayOfWeek(int year, int month, int day) {
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

}  // namespace retracer
