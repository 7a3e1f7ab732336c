// The host's stored mail times and the local time zone: the conversions that the index reader and the
// settings upgrade share.
#pragma once

#include <cstdint>
#include <optional>

#include "core/date_time.h"

namespace retracer {

// One transition rule in the system's form: with `year` 0, `day` is the week (1-4, 5 = last) of the month
// and `dayOfWeek` the weekday (0 = Sunday); with a year, `month` and `day` name an absolute date.
struct TransitionRule {
  uint16_t year = 0;
  uint16_t month = 0;  // 0: the zone has no daylight saving
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// The local time-zone record as the system reports it (minutes; UTC = local + bias).
struct TimeZoneInfo {
  int32_t bias = 0;
  TransitionRule standardDate;
  int32_t standardBias = 0;
  TransitionRule daylightDate;
  int32_t daylightBias = 0;
};

// The host's zone offset: |bias| div 30 hours as a fraction of a day, positive east of UTC. Empty when that
// reaches 24 hours (|bias| of 720 minutes or more): every conversion of the host's times then fails.
std::optional<double> LocalZoneOffset(const TimeZoneInfo& zone);

// The daylight-saving correction of a local date-time as a fraction of a day; 0 outside daylight time and
// in zones without it. Transition days belong wholly to the new period.
double DaylightCorrection(const TimeZoneInfo& zone, DateTime local);

// The local date-time of an index file's stored seconds; empty when the zone offset fails.
std::optional<DateTime> IndexTimeToLocal(const TimeZoneInfo& zone, uint32_t dateStamp);

// The reverse, as the upgrade of old bookmark dates uses it: round((D - C(D) - Z - 25569) * 86400).
std::optional<int64_t> LocalToIndexTime(const TimeZoneInfo& zone, DateTime local);

}  // namespace retracer
