// How mail programs read the text of a Date header: the standard form "Thu, 15 Mar 2001 12:30:45 +0900"
// and the older forms they must still accept (two-digit years, zone names such as "EST", comments). The
// date correction writes what the user typed as it stands, but asks first when a reader would not accept it.
#pragma once

#include <string>
#include <string_view>

namespace retracer {

enum class MailDateProblem {
  kNone,          // a reader accepts the text
  kLineBreak,     // the text holds a line break: it cannot be one header line
  kNotADate,      // no day, month, year and time can be made out
  kBadForm,       // the parts are there, but not in the form a reader takes (order, separators, digits)
  kOutOfRange,    // a day, hour, minute, second or zone that does not exist
  kWrongWeekday,  // the day of the week is not the one of the date
  kNoZone,        // the time zone is missing or unknown
};

struct MailDateReading {
  MailDateProblem problem = MailDateProblem::kNotADate;
  // Whether the text can be read as a date at all (also when a reader would refuse it), and as which one.
  bool understood = false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool zoneKnown = false;
  int zoneMinutes = 0;  // east of UTC

  bool accepted() const { return problem == MailDateProblem::kNone; }
};

MailDateReading ReadMailDate(std::string_view text);

// The reading in the standard form ("Thu, 15 Mar 2001 12:30:45 +0900"; "-0000" for an unknown zone).
// Empty when the text was not understood.
std::string FormatMailDate(const MailDateReading& reading);

}  // namespace retracer
