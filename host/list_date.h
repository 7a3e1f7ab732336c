// The text of the host's list date column, to and from a date-time: the host writes it with the user's short
// date and time formats, and we parse it back the same way.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace retracer {

// The user's regional date and time settings, in the form the parser needs them.
struct ListDateLocale {
  std::string shortDateFormat = "M/d/yyyy";  // picture of the short date (d, M, y letters)
  std::string timeFormat = "h:mm:ss tt";     // picture of the time
  char dateSeparator = '/';                  // the one-character separators of the date library
  char timeSeparator = ':';
  std::string regionalDateSeparator = "/";   // "sDate" and "sTime" of the user's registry
  std::string regionalTimeSeparator = ":";
  std::array<std::string, 12> longMonthNames;   // January first
  std::array<std::string, 12> shortMonthNames;
  std::array<std::string, 7> longDayNames;      // Sunday first
  std::array<std::string, 7> shortDayNames;
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";

  static ListDateLocale English();  // the English names and the US formats
};

// What ParseListDate gives for text it cannot read.
inline constexpr DateTime kUnparsableListDate = 0.1;

// Turns a list date text back into a local date-time; 0.1 when it does not parse. `log` receives the
// normalised text and the format it was read with (text + "," + format).
DateTime ParseListDate(std::string_view text, const ListDateLocale& locale,
                       const std::function<void(const std::string&)>& log = {});

// Formats a date-time as the host's list shows it (short date, a blank, time).
class ListDateFormatter {
 public:
  virtual ~ListDateFormatter() = default;
  virtual std::string FormatListDate(DateTime value) const = 0;
};

// The pictures of the system's date and time formats (d dd ddd dddd M MM MMM MMMM y yy yyyy, h hh H HH m mm
// s ss t tt, text in single quotes) applied to a locale; the system's own formatter gives the same text.
class PictureListDateFormatter final : public ListDateFormatter {
 public:
  explicit PictureListDateFormatter(ListDateLocale locale) : locale_(std::move(locale)) {}
  std::string FormatListDate(DateTime value) const override;

  static std::string FormatDate(std::string_view picture, const CalendarTime& t, const ListDateLocale& locale);
  static std::string FormatTime(std::string_view picture, const CalendarTime& t, const ListDateLocale& locale);

 private:
  ListDateLocale locale_;
};

}  // namespace retracer
