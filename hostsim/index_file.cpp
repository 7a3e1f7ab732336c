// The stand-in's index files and stored times.
#include "hostsim/index_file.h"

#include <algorithm>
#include <cstdlib>

#include "hostsim/mail_text.h"

namespace hostsim {

namespace {

// Seconds in a day. Local times are split into a date by floor division by this value.
constexpr int64_t kDay = 86400;

// Rounds toward negative infinity, so times before 1970 fall on the previous day. FloorDiv(-1,
// 86400) is 0 - 1 = -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds to add to a stamp for local standard time. A negative bias (east of UTC) gives a
// positive offset, and any |bias| of 720 or more fails.
std::optional<int64_t> ZoneOffsetSeconds(const HostZone& zone) {
  const int hours = std::abs(zone.bias) / 30;  // the host divides by 30, not 60
  if (hours >= 24) return std::nullopt;
  return static_cast<int64_t>(zone.bias < 0 ? hours : -hours) * 3600;
}

unsigned DaysInMonth(int year, unsigned month) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // (month - 1) % 12 keeps the table index in range for any month. February gains a day in
  // Gregorian leap years.
  return kDays[(month - 1) % 12] + (month == 2 && leap ? 1 : 0);
}

// month * 100 + day of a transition in `year`.
int RuleDay(const ZoneRule& rule, int year) {
  // A month outside 1-12 gives month * 100 with day 0, without computing a weekday.
  if (rule.month < 1 || rule.month > 12) return rule.month * 100;
  // A rule with a year names a fixed date, so its day is the day of the month.
  if (rule.year != 0) return rule.month * 100 + rule.day;
  const unsigned month = static_cast<unsigned>(rule.month);
  const int64_t first = DaysFromCivil(year, month, 1);
  const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  // The first day of the month on the rule's weekday. For Sundays of March 2024 the 1st is a
  // Friday (5), so (0 - 5) mod 7 = 2 and the first match is the 3rd.
  const int firstMatch = 1 + ((rule.weekday - firstWeekday) % 7 + 7) % 7;
  int day = 0;
  // Weeks 1 to 4 count forward from the first match. A day of 5 or more steps in sevens to the
  // last match that fits, which is the 31st in March 2024, giving 331. A day below 1 leaves day 0.
  if (rule.day >= 1 && rule.day <= 4) {
    day = firstMatch + (rule.day - 1) * 7;
  } else if (rule.day >= 5) {
    day = firstMatch;
    while (day + 7 <= static_cast<int>(DaysInMonth(year, month))) day += 7;
  }
  return rule.month * 100 + day;
}

std::string Decimal(uint32_t n) { return std::to_string(n); }

}  // namespace

int64_t DaylightCorrection(const HostZone& zone, int64_t local) {
  if (zone.daylightStart.month == 0) return 0;
  int year;
  unsigned month, day;
  CivilFromDays(FloorDiv(local, kDay), &year, &month, &day);
  // Dates compare as month * 100 + day, by whole days. When the start precedes the end, daylight
  // lies between them; otherwise it wraps over the year end.
  const int x = static_cast<int>(month * 100 + day);
  const int s = RuleDay(zone.daylightStart, year);
  const int e = RuleDay(zone.standardStart, year);
  const bool daylight = s < e ? (s <= x && x < e) : (x >= s || x < e);
  if (!daylight) return 0;
  // Only whole hours of the daylight bias count: a bias of -60 gives 3600 seconds and a bias of
  // -30 gives 0.
  return static_cast<int64_t>((-zone.daylightBias) / 60) * 3600;
}

std::optional<int64_t> StoredToLocal(const HostZone& zone, uint32_t stamp) {
  const auto offset = ZoneOffsetSeconds(zone);
  if (!offset) return std::nullopt;
  const int64_t t = static_cast<int64_t>(stamp) + *offset;
  // The correction is chosen from the standard-time reading t, not from the corrected time.
  // LocalToStored relies on this.
  return t + DaylightCorrection(zone, t);
}

std::optional<uint32_t> LocalToStored(const HostZone& zone, int64_t local) {
  const auto offset = ZoneOffsetSeconds(zone);
  if (!offset) return std::nullopt;
  const int64_t full = static_cast<int64_t>((-zone.daylightBias) / 60) * 3600;
  const int64_t first = DaylightCorrection(zone, local);
  int64_t t = local;  // the standard-time reading, used when no correction gives the time back
  // Tries the correction found for local itself, then the other one (the full bias or 0). It
  // accepts c when the standard reading local - c lies in a period whose correction is c, which is
  // what StoredToLocal adds back.
  for (int64_t c : {first, first == 0 ? full : int64_t{0}}) {
    if (DaylightCorrection(zone, local - c) == c) {
      t = local - c;
      break;
    }
  }
  const int64_t stamp = t - *offset;
  // Stamps are unsigned 32-bit seconds, so readings before 1970 or past that range give nothing.
  if (stamp < 0 || stamp > 0xFFFFFFFFll) return std::nullopt;
  return static_cast<uint32_t>(stamp);
}

std::string CompressText(const std::string& previous, const std::string& value) {
  // An empty value is written literally, even after a non-empty one.
  if (value.empty()) return value;
  if (value == previous) return "\x03";
  if (previous.empty()) return value;
  const size_t limit = std::min(previous.size(), value.size());
  size_t keep = 0;
  while (keep < limit && previous[keep] == value[keep]) ++keep;
  size_t tail = 0;
  while (tail < limit - keep && previous[previous.size() - 1 - tail] == value[value.size() - 1 - tail]) ++tail;
  if (tail == previous.size()) --tail;  // the resume position must be a byte of the previous value
  const std::string middle = value.substr(keep, value.size() - keep - tail);
  if (middle.empty()) return value;  // an empty insert is a token some readers would not count
  // S is the byte of previous after which the kept end begins. With previous "0123456789" and
  // value "01234abc89", K is 5, the kept end is 2 bytes, the middle is "abc" and S is 7: 8 bytes
  // against 10.
  const size_t resume = previous.size() - tail - 1;
  std::string encoded = "\x03" + std::to_string(keep) + "\x01" + middle + "\x01" + std::to_string(resume);
  return encoded.size() < value.size() ? encoded : value;
}

std::string BuildIndexFile(const std::vector<IndexEntry>& entries) {
  std::string out = "HostSim index 1\r\n";
  // A default entry, so the first line compresses against empty texts. After that, each line
  // compresses against the previous entry's uncompressed values.
  IndexEntry previous;
  for (const IndexEntry& e : entries) {
    // Fields 7 and 8 use only the whole-value repeat mark, never the start-and-end form.
    const auto repeat = [](const std::string& prev, const std::string& v) {
      return (!v.empty() && v == prev) ? std::string("\x03") : v;
    };
    const std::string fields[12] = {
        Decimal(e.offset),
        CompressText(previous.from, e.from),
        CompressText(previous.to, e.to),
        CompressText(previous.subject, e.subject),
        Decimal(e.dateStamp),
        e.read ? "R" : "",
        e.messageId,
        repeat(previous.parentId, e.parentId),
        repeat(previous.threadTop, e.threadTop),
        Decimal(e.size),
        Decimal(e.value10),
        Decimal(e.value11),
    };
    for (int i = 0; i < 12; ++i) {
      // The 0x02 separator goes only between fields, so each line has 11 of them.
      if (i) out += '\x02';
      out += fields[i];
    }
    out += "\r\n";
    previous = e;
  }
  return out;
}

}  // namespace hostsim
