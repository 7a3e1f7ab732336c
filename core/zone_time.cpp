// Conversions between the host's stored seconds and local date-times.
#include "core/zone_time.h"

#include <cmath>
#include <cstdlib>

namespace retracer {
namespace {

// The day of the month on which a transition rule falls in `year`; 0 when there is none.
int TransitionDay(const TransitionRule& rule, int year) {
  if (rule.year != 0) return rule.day;
  const int month = rule.month;
  const int days = DaysInMonth(year, month);
  if (days == 0 || rule.dayOfWeek > 6) return 0;
  const int first = DayOfWeek(year, month, 1);
  int day = 1 + (static_cast<int>(rule.dayOfWeek) - first + 7) % 7;  // first such weekday
  if (rule.day >= 5) {
    while (day + 7 <= days) day += 7;
    return day;
  }
  if (rule.day < 1) return 0;
  day += 7 * (rule.day - 1);
  return day <= days ? day : 0;
}

}  // namespace

std::optional<double> LocalZoneOffset(const TimeZoneInfo& zone) {
  const int hours = std::abs(zone.bias) / 30;
  if (hours >= 24) return std::nullopt;
  const double offset = hours / 24.0;
  return zone.bias < 0 ? offset : -offset;
}

double DaylightCorrection(const TimeZoneInfo& zone, DateTime local) {
  if (zone.daylightDate.month == 0) return 0;
  const CalendarTime t = DecodeDateTime(local);
  const int x = t.month * 100 + t.day;
  const int s = zone.daylightDate.month * 100 + TransitionDay(zone.daylightDate, t.year);
  const int e = zone.standardDate.month * 100 + TransitionDay(zone.standardDate, t.year);
  const bool daylight = s < e ? (s <= x && x < e) : (x >= s || x < e);
  if (!daylight) return 0;
  return ((-zone.daylightBias) / 60) / 24.0;
}

std::optional<DateTime> IndexTimeToLocal(const TimeZoneInfo& zone, uint32_t dateStamp) {
  const std::optional<double> offset = LocalZoneOffset(zone);
  if (!offset) return std::nullopt;
  const DateTime t = dateStamp / static_cast<double>(kSecondsPerDay) + kUnixEpochDays + *offset;
  return t + DaylightCorrection(zone, t);
}

std::optional<int64_t> LocalToIndexTime(const TimeZoneInfo& zone, DateTime local) {
  const std::optional<double> offset = LocalZoneOffset(zone);
  if (!offset) return std::nullopt;
  const double seconds = (local - DaylightCorrection(zone, local) - *offset - kUnixEpochDays) * kSecondsPerDay;
  if (!std::isfinite(seconds)) return std::nullopt;
  return std::llround(seconds);
}

}  // namespace retracer
