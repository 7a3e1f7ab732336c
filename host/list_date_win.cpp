// Regional settings from the system.
#include "host/list_date_win.h"

#include <windows.h>

#include "core/registry.h"

namespace retracer {
namespace {

// GetLocaleInfoA counts the terminating zero, so n - 1 characters are kept. A result of 0
// (failure) or 1 (empty value) gives an empty string, which the callers treat as not given.
std::string LocaleText(LCTYPE type) {
  char buffer[256] = {};
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  return n > 1 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

}  // namespace

ListDateLocale ReadUserListDateLocale() {
  // Starting from English() keeps the English or US value for each setting the system leaves
  // empty.
  ListDateLocale l = ListDateLocale::English();
  if (std::string f = LocaleText(LOCALE_SSHORTDATE); !f.empty()) l.shortDateFormat = f;
  if (std::string f = LocaleText(LOCALE_STIMEFORMAT); !f.empty()) l.timeFormat = f;
  if (std::string s = LocaleText(LOCALE_SDATE); !s.empty()) l.dateSeparator = s[0];
  if (std::string s = LocaleText(LOCALE_STIME); !s.empty()) l.timeSeparator = s[0];
  for (int i = 0; i < 12; ++i) {
    if (std::string n = LocaleText(LOCALE_SMONTHNAME1 + i); !n.empty()) l.longMonthNames[i] = n;
    if (std::string n = LocaleText(LOCALE_SABBREVMONTHNAME1 + i); !n.empty()) l.shortMonthNames[i] = n;
  }
  // The system counts days from Monday (LOCALE_SDAYNAME1); the list here starts on Sunday.
  for (int i = 0; i < 7; ++i) {
    // Sunday, index 0, reads LOCALE_SDAYNAME1 + 6.
    const int system = (i + 6) % 7;
    if (std::string n = LocaleText(LOCALE_SDAYNAME1 + system); !n.empty()) l.longDayNames[i] = n;
    if (std::string n = LocaleText(LOCALE_SABBREVDAYNAME1 + system); !n.empty()) l.shortDayNames[i] = n;
  }
  // The designators are taken as given, even when empty. Designator skips an empty one and still
  // accepts AM and PM.
  l.amDesignator = LocaleText(LOCALE_S1159);
  l.pmDesignator = LocaleText(LOCALE_S2359);

  const std::unique_ptr<Registry> registry = MakeSystemRegistry();
  l.regionalDateSeparator = registry->ReadString("Control Panel\\International", "sDate").value_or("");
  l.regionalTimeSeparator = registry->ReadString("Control Panel\\International", "sTime").value_or("");
  // Without sDate or sTime in the registry, the regional separator equals the library's, so
  // ParseListDate makes no replacement.
  if (l.regionalDateSeparator.empty()) l.regionalDateSeparator = std::string(1, l.dateSeparator);
  if (l.regionalTimeSeparator.empty()) l.regionalTimeSeparator = std::string(1, l.timeSeparator);
  return l;
}

}  // namespace retracer
