// Formatting and parsing of the host's list date column.
#include "host/list_date.h"

#include <cctype>
#include <cstdio>

#include "core/code_page.h"
#include "core/text.h"

namespace retracer {
namespace {

// The English names, January and Sunday first. English() copies them into a locale; ParseListDate
// tries the month names before the locale's and the day names after the locale's.
const std::array<std::string, 12> kEnglishLongMonths = {"January", "February", "March",     "April",
                                                        "May",     "June",     "July",      "August",
                                                        "September", "October", "November", "December"};
const std::array<std::string, 12> kEnglishShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 7> kEnglishLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
const std::array<std::string, 7> kEnglishShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void ReplaceFirst(std::string& s, size_t pos, size_t length, std::string_view with) {
  s.replace(pos, length, with);
}

// Replaces the first occurrence in `s` of the first name (in list order) that occurs at all by its number.
template <size_t N>
bool ReplaceFirstMonthName(std::string& s, const std::array<std::string, N>& names) {
  const AnsiCodePage& page = SystemCodePage();
  // Names are tried in list order, and the index plus one is the month number. With the long
  // names, "12 March 2021" becomes "12 3 2021", since March has index 2.
  for (size_t i = 0; i < N; ++i) {
    const size_t at = page.Find(s, names[i]);
    if (at == std::string::npos) continue;
    ReplaceFirst(s, at, names[i].size(), std::to_string(i + 1));
    return true;
  }
  return false;
}

// Erases the first name, in list order, that occurs in `s`. The blanks or commas around it stay
// for the scanner's date gap to skip. True when a name was removed.
template <size_t N>
bool RemoveFirstDayName(std::string& s, const std::array<std::string, N>& names) {
  const AnsiCodePage& page = SystemCodePage();
  for (const std::string& name : names) {
    const size_t at = page.Find(s, name);
    if (at == std::string::npos) continue;
    s.erase(at, name.size());
    return true;
  }
  return false;
}

// Only ASCII letters are folded, so "DDDD" in a format is found like "dddd".
size_t FindIgnoreAsciiCase(std::string_view s, std::string_view what) {
  return LowerAscii(s).find(LowerAscii(what));
}

// An empty `what` leaves `s` unchanged. The search resumes after each inserted text, so replacing
// "." by ".." in "1.2" gives "1..2" once, not an endless loop.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  const AnsiCodePage& page = SystemCodePage();
  size_t at = 0;
  while ((at = page.Find(s, what, at)) != std::string::npos) {
    s.replace(at, what.size(), with);
    at += with.size();
  }
}

enum class DateOrder { MDY, DMY, YMD };

// The order of the date numbers: the first of the letters y, m and d in the format decides.
DateOrder OrderOf(std::string_view format) {
  for (char c : format) {
    // OR-ing 0x20 folds ASCII upper case to lower, so "dd.MM.yyyy" gives DMY through its d and
    // "yyyy-MM-dd" gives YMD. A format with none of these letters falls back to MDY.
    switch (c | 0x20) {
      case 'e':
      case 'y': return DateOrder::YMD;
      case 'm': return DateOrder::MDY;
      case 'd': return DateOrder::DMY;
      default: break;
    }
  }
  return DateOrder::MDY;
}

// Reads the normalised date text from left to right. Each method advances pos_ only past what it
// consumed.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool AtEnd() const { return pos_ >= s_.size(); }
  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Skips blanks, commas and the separator; true when anything was skipped.
  bool SkipDateGap(char separator) {
    const size_t start = pos_;
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == ',' || s_[pos_] == separator)) ++pos_;
    return pos_ > start;
  }
  // Reads at most six digits, which keeps the value within int. `digits` lets the parser tell a
  // two-digit year from a four-digit one and refuse time fields of more than two digits. Returns
  // false, consuming nothing, when no digit follows.
  bool Number(int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && digits < 6) {
      value = value * 10 + (s_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    return digits > 0;
  }
  bool Char(char c) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Consumes one of the designators (compared without regard to ASCII case); returns its index or -1.
  int Designator(const std::string& am, const std::string& pm) {
    SkipBlanks();
    const std::string_view rest = s_.substr(pos_);
    const std::string_view candidates[4] = {am, pm, "AM", "PM"};
    // The locale's designators are tried before the English ones and empty ones are skipped. i % 2
    // maps both AM entries to 0 and both PM entries to 1.
    for (int i = 0; i < 4; ++i) {
      const std::string_view d = candidates[i];
      if (!d.empty() && rest.size() >= d.size() && EqualsIgnoreAsciiCase(rest.substr(0, d.size()), d)) {
        pos_ += d.size();
        return i % 2;
      }
    }
    return -1;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// Reads three numbers, orders them by the format, then reads an optional time whose designator may
// stand before or after it; nothing may follow. With MDY, "3/7/2021 1:05 PM" is March 7, 2021 at
// 13:05.
bool ParseDateTimeText(std::string_view s, std::string_view format, const ListDateLocale& locale, DateTime& out) {
  Scanner in(s);
  // A leading gap is allowed, such as the comma left when a day name is removed from "Monday,
  // 3/7/2021".
  in.SkipDateGap(locale.dateSeparator);
  int n[3], digits[3];
  for (int i = 0; i < 3; ++i) {
    // At least one blank, comma or separator must stand between numbers. So "372021" reads as one
    // six-digit number, and the parse fails at the missing gap.
    if (i > 0 && !in.SkipDateGap(locale.dateSeparator)) return false;
    if (!in.Number(n[i], digits[i])) return false;
  }
  int year, month, day;
  int yearDigits;
  switch (OrderOf(format)) {
    case DateOrder::YMD: year = n[0], month = n[1], day = n[2], yearDigits = digits[0]; break;
    case DateOrder::DMY: day = n[0], month = n[1], year = n[2], yearDigits = digits[2]; break;
    default: month = n[0], day = n[1], year = n[2], yearDigits = digits[2]; break;
  }
  // A year of one or two digits is windowed: 49 becomes 2049 and 50 becomes 1950. A year of three
  // or more digits is taken as written.
  if (yearDigits <= 2) year += year < 50 ? 2000 : 1900;
  DateTime date;
  if (!TryEncodeDate(year, month, day, date)) return false;

  in.SkipBlanks();
  DateTime time = 0;
  // When nothing follows the date, the time stays 0.
  if (!in.AtEnd()) {
    int designator = in.Designator(locale.amDesignator, locale.pmDesignator);
    int hour, minute, second = 0, d;
    in.SkipBlanks();
    // The hour must have one or two digits and be followed by the time separator. The seconds are
    // optional, so "1:05" reads as 1:05:00.
    if (!in.Number(hour, d) || d > 2 || !in.Char(locale.timeSeparator)) return false;
    in.SkipBlanks();
    if (!in.Number(minute, d) || d > 2) return false;
    if (in.Char(locale.timeSeparator)) {
      in.SkipBlanks();
      if (!in.Number(second, d) || d > 2) return false;
    }
    // A designator not found before the time is looked for after it, as in "1:05 PM".
    if (designator < 0) designator = in.Designator(locale.amDesignator, locale.pmDesignator);
    in.SkipBlanks();
    if (!in.AtEnd()) return false;
    if (designator >= 0) {
      // With a designator the hour is on a 12-hour clock: 12 AM becomes 0, 12 PM stays 12 and 1 PM
      // becomes 13. An hour of 0 or 13 with a designator fails.
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + (designator == 1 ? 12 : 0);
    }
    if (!TryEncodeTime(hour, minute, second, 0, time)) return false;
  }
  out = date + time;
  return true;
}

// Zero-pads to `width` digits, and wider values keep all their digits: Padded(7, 2) is "07" and
// Padded(2021, 2) is "2021".
std::string Padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Splits a picture into runs of one letter; quoted text is copied literally.
template <typename Field>
std::string ApplyPicture(std::string_view picture, Field field) {
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    // Inside quotes a doubled quote writes one quote, the closing quote is skipped by i = j + 1,
    // and an unclosed quote copies the rest of the picture.
    if (c == '\'') {
      size_t j = i + 1;
      for (; j < picture.size(); ++j) {
        if (picture[j] != '\'') {
          out += picture[j];
        } else if (j + 1 < picture.size() && picture[j + 1] == '\'') {
          out += '\'';
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // Runs the callback does not handle, such as the "/" in "M/d/yyyy", are copied as they stand.
    if (!field(c, static_cast<int>(run), out)) out.append(picture.substr(i, run));
    i += run;
  }
  return out;
}

}  // namespace

// ReadUserListDateLocale starts from this locale, so a name the system does not give stays
// English.
ListDateLocale ListDateLocale::English() {
  ListDateLocale l;
  l.longMonthNames = kEnglishLongMonths;
  l.shortMonthNames = kEnglishShortMonths;
  l.longDayNames = kEnglishLongDays;
  l.shortDayNames = kEnglishShortDays;
  return l;
}

// The text is normalised before the scan. Month names become numbers and MMMM or MMM in the format
// becomes M. Day names are removed. Regional separators are mapped onto the one-character ones,
// and the first '(' and ')' are dropped. The scan takes only the order of the numbers from newFmt.
DateTime ParseListDate(std::string_view text, const ListDateLocale& locale,
                       const std::function<void(const std::string&)>& log) {
  std::string s(text);
  const std::string& fmt = locale.shortDateFormat;
  std::string newFmt = fmt;

  // MMMM is tested before MMM because it contains it. With "d MMMM yyyy", the text "5 March 2021"
  // becomes "5 3 2021", read as "d M yyyy".
  if (const size_t at = fmt.find("MMMM"); at != std::string::npos) {
    newFmt = fmt.substr(0, at) + "M" + fmt.substr(at + 4);
    if (!ReplaceFirstMonthName(s, kEnglishLongMonths)) ReplaceFirstMonthName(s, locale.longMonthNames);
  } else if (const size_t at3 = fmt.find("MMM"); at3 != std::string::npos) {
    newFmt = fmt.substr(0, at3) + "M" + fmt.substr(at3 + 3);
    if (!ReplaceFirstMonthName(s, kEnglishShortMonths)) ReplaceFirstMonthName(s, locale.shortMonthNames);
  }

  // The day-name removal starts again from the format as read, so a month replacement does not survive.
  if (const size_t at = FindIgnoreAsciiCase(fmt, "dddd"); at != std::string::npos) {
    newFmt = fmt.substr(0, at) + fmt.substr(at + 4);
    // Day names are tried in the locale's language first, then in English, which is the reverse of
    // the order used for months.
    if (!RemoveFirstDayName(s, locale.longDayNames)) RemoveFirstDayName(s, kEnglishLongDays);
  } else if (const size_t at3 = FindIgnoreAsciiCase(fmt, "ddd"); at3 != std::string::npos) {
    newFmt = fmt.substr(0, at3) + fmt.substr(at3 + 3);
    if (!RemoveFirstDayName(s, locale.shortDayNames)) RemoveFirstDayName(s, kEnglishShortDays);
  }

  const std::string dateSep(1, locale.dateSeparator), timeSep(1, locale.timeSeparator);
  // With sDate "." and a separator '-', "07.03.2021" becomes "07-03-2021". Equal separators need
  // no pass.
  if (!locale.regionalDateSeparator.empty() && locale.regionalDateSeparator != dateSep)
    ReplaceAll(s, locale.regionalDateSeparator, dateSep);
  if (!locale.regionalTimeSeparator.empty() && locale.regionalTimeSeparator != timeSep)
    ReplaceAll(s, locale.regionalTimeSeparator, timeSep);

  // Only the first '(' and the first ')' are erased. Any further ones reach the scanner, which
  // accepts none.
  if (const size_t open = s.find('('); open != std::string::npos) s.erase(open, 1);
  if (const size_t close = s.find(')'); close != std::string::npos) s.erase(close, 1);

  if (log) log(s + "," + newFmt);

  DateTime result;
  if (!ParseDateTimeText(s, newFmt, locale, result)) return kUnparsableListDate;
  return result;
}

// d gives the padded day for runs of 1 or 2, the short day name for 3 and the long one for 4 or
// more. M does the same with month names indexed by month - 1. y gives four digits for runs of 3
// or more, else year % 100. "dd/MM/yy" for 5 March 2021 gives "05/03/21".
std::string PictureListDateFormatter::FormatDate(std::string_view picture, const CalendarTime& t,
                                                 const ListDateLocale& locale) {
  return ApplyPicture(picture, [&](char c, int run, std::string& out) {
    switch (c) {
      case 'd':
        if (run >= 4) {
          out += locale.longDayNames[DayOfWeek(t.year, t.month, t.day)];
        } else if (run == 3) {
          out += locale.shortDayNames[DayOfWeek(t.year, t.month, t.day)];
        } else {
          out += Padded(t.day, run);
        }
        return true;
      case 'M':
        if (run >= 4) {
          out += locale.longMonthNames[t.month - 1];
        } else if (run == 3) {
          out += locale.shortMonthNames[t.month - 1];
        } else {
          out += Padded(t.month, run);
        }
        return true;
      case 'y':
        if (run >= 3) {
          out += Padded(t.year, 4);
        } else {
          out += Padded(t.year % 100, run);
        }
        return true;
      case 'g': return true;  // era: none in the Gregorian calendar
      default: return false;
    }
  });
}

// h gives 12-hour hours, with 0 and 12 both shown as 12; H gives 24-hour hours. Runs of 2 or more
// pad to two digits. t writes the designator's first character and tt writes all of it. "h:mm:ss
// tt" at 13:05:09 gives "1:05:09 PM".
std::string PictureListDateFormatter::FormatTime(std::string_view picture, const CalendarTime& t,
                                                 const ListDateLocale& locale) {
  return ApplyPicture(picture, [&](char c, int run, std::string& out) {
    const int width = run >= 2 ? 2 : 1;
    switch (c) {
      case 'h': out += Padded(t.hour % 12 == 0 ? 12 : t.hour % 12, width); return true;
      case 'H': out += Padded(t.hour, width); return true;
      case 'm': out += Padded(t.minute, width); return true;
      case 's': out += Padded(t.second, width); return true;
      case 't': {
        const std::string& d = t.hour < 12 ? locale.amDesignator : locale.pmDesignator;
        out += run >= 2 ? d : d.substr(0, 1);
        return true;
      }
      default: return false;
    }
  });
}

// Each half is trimmed, so an empty designator leaves no trailing blank. The default pictures give
// "3/7/2021 1:05:09 PM", which ParseListDate reads back.
std::string PictureListDateFormatter::FormatListDate(DateTime value) const {
  const CalendarTime t = DecodeDateTime(value);
  return std::string(Trim(FormatDate(locale_.shortDateFormat, t, locale_))) + " " +
         std::string(Trim(FormatTime(locale_.timeFormat, t, locale_)));
}

}  // namespace retracer
