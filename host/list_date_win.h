// The user's regional date and time settings.
#pragma once

#include "host/list_date.h"

namespace retracer {

// The user's short date format, separators, month and day names and designators. The regional separator
// strings are read from the registry ("Control Panel\International" "sDate"/"sTime"); an empty one is
// replaced by the one-character separator.
ListDateLocale ReadUserListDateLocale();

}  // namespace retracer
