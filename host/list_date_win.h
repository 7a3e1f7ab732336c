// The user's regional date and time settings, and the system's own list date formatter.
#pragma once

#include "host/list_date.h"

namespace retracer {

// The user's short date format, separators, month and day names and designators. The regional separator
// strings are read from the registry ("Control Panel\International" "sDate"/"sTime"); an empty one is
// replaced by the one-character separator.
ListDateLocale ReadUserListDateLocale();

// Formats like the host's list: GetDateFormatA (short date) and GetTimeFormatA of the user's locale.
class SystemListDateFormatter final : public ListDateFormatter {
 public:
  std::string FormatListDate(DateTime value) const override;
};

}  // namespace retracer
