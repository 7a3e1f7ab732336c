// Fuzz target: list date texts as the host's list column might show them (any bytes), parsed back under a
// few regional formats; and a date-time formatted by the picture formatter must parse back to itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/list_date.h"

namespace {

using namespace retracer;

ListDateLocale LocaleFor(uint8_t selector) {
  ListDateLocale l = ListDateLocale::English();
  switch (selector % 4) {
    case 1:
      l.shortDateFormat = "yyyy/MM/dd";
      l.timeFormat = "H:mm:ss";
      break;
    case 2:
      l.shortDateFormat = "dd-MMM-yy";
      l.dateSeparator = '-';
      l.regionalDateSeparator = "-";
      break;
    case 3:
      l.shortDateFormat = "dddd, MMMM d, yyyy";
      l.timeFormat = "HH:mm";
      break;
    default:
      break;
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ListDateLocale locale = LocaleFor(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const DateTime parsed = ParseListDate(text, locale, [](const std::string&) {});
  if (!std::isfinite(parsed)) std::abort();

  // Formats that show the full year and the seconds must give back the same second.
  if (size >= 7 && data[0] % 4 < 2) {
    const int year = 1900 + (data[1] | (data[2] << 8)) % 8100;
    const int month = 1 + data[3] % 12, day = 1 + data[4] % 28;
    const int hour = data[5] % 24, minute = data[6] % 60, second = (data[5] ^ data[6]) % 60;
    DateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) std::abort();
    const DateTime value = date + time;
    const std::string shown = PictureListDateFormatter(locale).FormatListDate(value);
    if (std::fabs(ParseListDate(shown, locale) - value) > 0.5 / 86400) std::abort();
  }
  return 0;
}
