// End-to-end tests of the stand-in host itself: what it shows, what its index files hold (checked by a
// reading of the mailbox and index files written here, not the stand-in's own), its Preferences dialog,
// transfers, windows and controls, as the program under test will meet them.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/hostsim_client.h"

namespace e2e {
namespace {

// Command ids the main window handles through WM_COMMAND; the tests send or post them directly and
// check the command log.
constexpr int kUnreadJump = 128, kReorganise = 32853, kRebuildIndex = 32884, kPreferences = 42774;

// ---- Reading mailbox and index files, independently of the stand-in ----------------------------------

std::string Lower(std::string s) {
  // Casting to unsigned char first keeps bytes above 0x7F, such as CP932 lead bytes, from reaching
  // tolower as negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips every byte from 0x00 to 0x20 at both ends, so spaces, tabs, CR, LF and the index's
// control separators all go: "\x03 abc\r" gives "abc". Interior bytes are left alone.
std::string TrimControl(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

// Interior control bytes become spaces before trimming, so a folded field joined with its tab
// reads " Hi\tthere\r" as "Hi there".
std::string Clean(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return TrimControl(s);
}

struct MailboxMessage {
  // offset is the byte position of the message's opening "From:" line in the mailbox file; bytes
  // runs from there to the next message's start or the end of the file.
  size_t offset = 0;
  std::string bytes;
  std::map<std::string, std::string> fields;  // the first field of each name, continuation lines joined

  std::string Field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
};

// Messages begin at a "From:" line: the first one, and each one met in a body.
std::vector<MailboxMessage> ReadMailbox(const std::string& mbx) {
  // Two passes: the first finds where messages start, the second reads each message's header
  // fields.
  std::vector<size_t> starts;
  bool inHeader = false, started = false;
  // A line ends only at CRLF, so a bare LF stays inside a line, and a last line without CRLF runs
  // to the end of the file.
  for (size_t pos = 0; pos < mbx.size();) {
    size_t eol = mbx.find("\r\n", pos);
    const size_t next = eol == std::string::npos ? mbx.size() : eol + 2;
    if (eol == std::string::npos) eol = mbx.size();
    const std::string line = mbx.substr(pos, eol - pos);
    const bool from = Lower(line.substr(0, 5)) == "from:";
    // A "From:" line opens a message when it is the first one, or when it is met outside a header,
    // i.e. after the blank line that ended the previous header; a second "From:" inside the same
    // header does not split. Bytes before the first "From:" belong to no message.
    if (from && (!started || !inHeader)) {
      starts.push_back(pos);
      started = inHeader = true;
    } else if (inHeader && line.empty()) {
      inHeader = false;
    }
    pos = next;
  }
  std::vector<MailboxMessage> out;
  for (size_t i = 0; i < starts.size(); ++i) {
    MailboxMessage m;
    m.offset = starts[i];
    m.bytes = mbx.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : mbx.size()) - starts[i]);
    std::string current;  // the field whose continuation lines are joined; empty for a repeated name
    // Reading stops at the first empty line, so body lines never become fields.
    for (size_t pos = 0; pos < m.bytes.size();) {
      size_t eol = m.bytes.find("\r\n", pos);
      if (eol == std::string::npos) eol = m.bytes.size();
      const std::string line = m.bytes.substr(pos, eol - pos);
      pos = eol + 2;
      if (line.empty()) break;
      // A line that starts with a space or tab is appended to the current field with its leading
      // whitespace and without the CRLF: "Subject: A subject that is folded\r\n  over two lines"
      // gives one value with two spaces at the join.
      if (line[0] == ' ' || line[0] == '\t') {
        if (!current.empty()) m.fields[current] += line;
        continue;
      }
      const size_t colon = line.find(':');
      // A line without a colon is skipped without clearing current, so continuation lines after it
      // still join the field before it.
      if (colon == std::string::npos) continue;
      // Trailing spaces are dropped and the name lowercased, so "Subject :" and "SUBJECT:" both
      // give "subject".
      std::string name = line.substr(0, colon);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      name = Lower(name);
      current.clear();
      // current was cleared above, so the continuation lines of a repeated name are dropped rather
      // than joined to the first field of that name.
      if (m.fields.count(name)) continue;  // only the first field of a name counts
      // The value keeps the space after the colon; callers trim it with Clean or TrimControl.
      m.fields[name] = line.substr(colon + 1);
      current = name;
    }
    out.push_back(m);
  }
  return out;
}

// Collects each "<...>" span, brackets included, in order; the next search starts after the '>',
// and a '<' with no later '>' ends the search. "<a> x <b>" gives {"<a>", "<b>"}.
std::vector<std::string> AngleIds(const std::string& v) {
  std::vector<std::string> ids;
  for (size_t p = v.find('<'); p != std::string::npos; p = v.find('<', p + 1)) {
    const size_t e = v.find('>', p);
    if (e == std::string::npos) break;
    ids.push_back(v.substr(p, e - p + 1));
    p = e;
  }
  return ids;
}

// Splits at spaces and tabs, dropping empty words; the space appended to v flushes the last word.
std::vector<std::string> WordsOf(const std::string& v) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : v + " ") {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return w;
}

// Reads the decimal digits at the start of the trimmed value and stops at the first non-digit: "3
// (Normal)" gives 3 and "" gives 0. The loop stops once n passes 0xFFFFFFFF, so n cannot overflow,
// and such a value gives 0 rather than a wrapped number.
unsigned LeadingNumber(const std::string& v) {
  const std::string t = TrimControl(v);
  unsigned long long n = 0;
  size_t i = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n <= 0xFFFFFFFFull; ++i) n = n * 10 + (t[i] - '0');
  return n > 0xFFFFFFFFull ? 0 : static_cast<unsigned>(n);
}

// One index line, fields 1-3 and 7-8 expanded against the line before.
struct IndexLine {
  // f holds the trimmed or expanded values; raw keeps the bytes between separators as stored,
  // which the tests need to see the leading '\x03' marks.
  std::string f[12];
  std::string raw[12];
};

std::string Expand(const std::string& field, const std::string& previous) {
  // A field not starting with '\x03' is plain text. Otherwise the bytes after the first '\x03' are
  // tokens ended by '\x01' or '\x02', taken in turn as keep, literal and skip; a further '\x03'
  // restarts at keep. The appended '\x02' ends the last token, and the one appended to prev is
  // removed by the final trim.
  if (field.empty() || field[0] != '\x03') return TrimControl(field);
  const std::string encoded = field + '\x02', prev = previous + '\x02';
  std::string out, token;
  int role = 0;  // keep, literal, skip
  const auto number = [](const std::string& t, size_t* n) {
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
    *n = std::strtoul(t.c_str(), nullptr, 10);
    return true;
  };
  for (size_t i = 1; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '\x03') {
      role = 0;
      token.clear();
      continue;
    }
    if (c != '\x01' && c != '\x02') {
      token += c;
      continue;
    }
    size_t n = 0;
    // Keep appends the first n bytes of the previous value, or all of it when the token is not a
    // number. With previous "Re: Hello", the field "\x03" alone gives "Re: Hello", and "\x03"
    // "4\x01Bye" gives "Re: Bye".
    if (role == 0) out += number(token, &n) ? prev.substr(0, n) : prev;
    if (role == 1) out += token;
    // Skip appends the previous value from byte n + 1 on, or nothing past its end, or all of it
    // when the token is not a number. With previous "Re: Hello", the field "\x03" "3\x01X\x014"
    // gives "Re:" + "X" + "ello" = "Re:Xello".
    if (role == 2) out += number(token, &n) ? (n + 1 < prev.size() ? prev.substr(n + 1) : std::string()) : prev;
    token.clear();
    role = (role + 1) % 3;
  }
  return TrimControl(out);
}

// Each CRLF-ended line gives one IndexLine; a trailing CRLF adds no empty line after it. The first
// line is expanded against an empty previous line, and each later one against the expanded line
// before it, so chains of compressed lines resolve in order.
std::vector<IndexLine> ReadIndex(const std::string& idx) {
  std::vector<IndexLine> lines;
  IndexLine previous;
  for (size_t pos = 0; pos < idx.size();) {
    size_t eol = idx.find("\r\n", pos);
    if (eol == std::string::npos) eol = idx.size();
    const std::string line = idx.substr(pos, eol - pos);
    pos = eol + 2;
    IndexLine l;
    // Fields are taken from the right; the leftmost keeps what is left.
    std::string rest = line;
    // Taking fields from the right means any extra '\x02' bytes stay in field 0; with fewer
    // separators the lower fields stay empty. The header line "HostSim index 1" has none, so it
    // lands whole in raw[11], which is where the check reads it.
    for (int k = 11; k >= 1; --k) {
      const size_t sep = rest.rfind('\x02');
      if (sep == std::string::npos) {
        l.raw[k] = rest;
        rest.clear();
        for (int j = k - 1; j >= 0; --j) l.raw[j].clear();
        break;
      }
      l.raw[k] = rest.substr(sep + 1);
      rest = rest.substr(0, sep);
      if (k == 1) l.raw[0] = rest;
    }
    for (int k = 0; k < 12; ++k) l.f[k] = TrimControl(l.raw[k]);
    for (int k = 1; k <= 3; ++k) l.f[k] = Expand(l.raw[k], previous.f[k]);
    // For fields 7 and 8 any value starting with '\x03' copies the previous line's field whole;
    // the rest of the raw value is not used.
    for (int k = 7; k <= 8; ++k)
      if (!l.raw[k].empty() && l.raw[k][0] == '\x03') l.f[k] = previous.f[k];
    lines.push_back(l);
    previous = l;
  }
  return lines;
}

// ---- Times, independently of the stand-in -------------------------------------------------------------

int64_t DaysFrom1970(int y, int m, int d) {
  // Days before the month in a non-leap year, then the leap days up to this date.
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // January and February count the leap days only up to the year before, since this year's 29
  // February is still ahead; subtracting the count up to 1969 makes 1970-01-01 day 0. 2024-03-01:
  // 54*365 + 14 + 59 + 0 = 19783.
  const int yy = m <= 2 ? y - 1 : y;
  const int64_t leaps = yy / 4 - yy / 100 + yy / 400 - (1969 / 4 - 1969 / 100 + 1969 / 400);
  return static_cast<int64_t>(y - 1970) * 365 + leaps + kBefore[m - 1] + d - 1;
}

SYSTEMTIME ToSystemTime(int64_t seconds) {
  FILETIME ft;
  // 11644473600 is the number of seconds from 1601-01-01, where FILETIME counts from, to
  // 1970-01-01; a FILETIME tick is 100 ns.
  const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600ll) * 10000000ull;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME st{};
  // The result of FileTimeToSystemTime is not checked; on failure st stays zeroed.
  FileTimeToSystemTime(&ft, &st);
  return st;
}

int64_t FromSystemTime(const SYSTEMTIME& st) {
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The division drops anything below a second.
  return static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll;
}

// The dates of the sample: "[Day, ]D Mon YY[YY] HH:MM:SS zone [(comment)]" with +hhmm, GMT or EST.
std::optional<int64_t> ParseDate(std::string v) {
  // A "(comment)" and everything up to the first comma (the day name) are cut, then all seven
  // fields must scan. "Tue, 05 Mar 2024 10:20:30 +0900" gives 5, "Mar", 2024, 10:20:30 and
  // "+0900", so offset 540 minutes is subtracted from the local seconds.
  const size_t paren = v.find('(');
  if (paren != std::string::npos) v = v.substr(0, paren);
  const size_t comma = v.find(',');
  if (comma != std::string::npos) v = v.substr(comma + 1);
  int d, y, hh, mm, ss;
  char mon[8] = {}, zone[16] = {};
  if (std::sscanf(v.c_str(), " %d %3s %d %d:%d:%d %15s", &d, mon, &y, &hh, &mm, &ss, zone) != 7) return std::nullopt;
  static const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* found = std::strstr(kMonths, mon);
  if (!found || std::strlen(mon) != 3) return std::nullopt;
  // The month comes from the name's position in the joined list divided by three: "Mar" is found
  // at 6, giving 3.
  const int m = static_cast<int>(found - kMonths) / 3 + 1;
  // Two-digit years below 50 count as 20xx and the rest as 19xx: "05" gives 2005, "99" gives 1999.
  if (y < 100) y += y < 50 ? 2000 : 1900;
  int offset = 0;
  const std::string z = zone;
  // Only EST, GMT and a five-character ±hhmm zone are read; any other zone makes the whole date
  // unreadable (nullopt).
  if (z == "EST") offset = -300;
  else if (z != "GMT" && z.size() == 5 && (z[0] == '+' || z[0] == '-'))
    offset = (z[0] == '-' ? -1 : 1) * (std::atoi(z.substr(1, 2).c_str()) * 60 + std::atoi(z.substr(3, 2).c_str()));
  else if (z != "GMT") return std::nullopt;
  return DaysFrom1970(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss - offset * 60;
}

// The conversion uses the rules of the system's active time zone for that date (nullptr asks for
// the current zone).
std::optional<int64_t> UtcToLocal(int64_t utc) {
  const SYSTEMTIME st = ToSystemTime(utc);
  SYSTEMTIME local;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return std::nullopt;
  return FromSystemTime(local);
}

// The host's rule for its stored times.
struct HostTime {
  TIME_ZONE_INFORMATION tz{};
  HostTime() { GetTimeZoneInformation(&tz); }

  // Gives month*100 + day for a transition rule. A nonzero wYear means a fixed date; otherwise
  // wDay 1 to 4 picks that occurrence of wDayOfWeek and 5 the last one. 1970-01-01 was a Thursday,
  // hence +4 with Sunday as 0. March 2024, second Sunday: day 19783 gives weekday 5, first Sunday
  // the 3rd, result 310.
  int DayNumber(const SYSTEMTIME& rule, int year) const {
    if (rule.wYear) return rule.wMonth * 100 + rule.wDay;
    const int days = static_cast<int>(DaysFrom1970(year, rule.wMonth, 1));
    const int firstWeekday = ((days + 4) % 7 + 7) % 7;
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7;
    // The month's length comes from the first day of the next month, with December rolling over
    // into January of the next year.
    const int length = static_cast<int>(DaysFrom1970(rule.wMonth == 12 ? year + 1 : year, rule.wMonth % 12 + 1, 1) -
                                        days);
    if (rule.wDay >= 1 && rule.wDay <= 4) day += (rule.wDay - 1) * 7;
    else if (rule.wDay >= 5) while (day + 7 <= length) day += 7;
    else day = 0;
    return rule.wMonth * 100 + day;
  }
  // Only month and day are compared, so the hour of a transition is not considered. s < e is a
  // span inside one year; otherwise the span wraps past the new year. The bias is used in whole
  // hours: DaylightBias -60 gives 3600 s.
  int64_t Correction(int64_t local) const {
    if (tz.DaylightDate.wMonth == 0) return 0;
    const SYSTEMTIME st = ToSystemTime(local);
    const int x = st.wMonth * 100 + st.wDay;
    const int s = DayNumber(tz.DaylightDate, st.wYear), e = DayNumber(tz.StandardDate, st.wYear);
    const bool daylight = s < e ? (s <= x && x < e) : (x >= s || x < e);
    return daylight ? static_cast<int64_t>((-tz.DaylightBias) / 60) * 3600 : 0;
  }
  // |Bias| is counted in units of 30 minutes and that count is applied as hours: Bias 0 gives 0,
  // Bias -540 gives +18 hours, Bias 300 gives -10 hours. At 24 units (|Bias| of 720 or more) there
  // is no offset, and the index check then skips the stored time.
  std::optional<int64_t> Offset() const {
    const int h = std::abs(static_cast<int>(tz.Bias)) / 30;
    if (h >= 24) return std::nullopt;
    return static_cast<int64_t>(tz.Bias < 0 ? h : -h) * 3600;
  }
  // The daylight correction is judged on the stamp already moved by the offset, not on the stamp
  // itself.
  std::optional<int64_t> ToLocal(uint32_t stamp) const {
    const auto offset = Offset();
    if (!offset) return std::nullopt;
    const int64_t t = stamp + *offset;
    return t + Correction(t);
  }
  // Whether some stamp gives this local time back.
  bool Reachable(int64_t local) const {
    // A local time is reachable if it is outside daylight time as it stands (c = 0), or if it lies
    // in daylight time once the correction is taken back; times for which neither holds get the
    // one-hour allowance in the index check.
    for (int64_t c : {int64_t{0}, static_cast<int64_t>((-tz.DaylightBias) / 60) * 3600})
      if (Correction(local - c) == c) return true;
    return false;
  }
};

// Formats with the user's short date and default time formats; a failed call leaves its buffer
// empty.
std::string ListDate(int64_t local) {
  const SYSTEMTIME st = ToSystemTime(local);
  char date[256] = {}, time[256] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
  return TrimControl(date) + " " + TrimControl(time);
}

// Compares every index line of a folder with its mailbox; `rows` (the list, in file order) when it is shown.
void ExpectIndexMatchesMailbox(const std::string& mbxPath, const std::vector<HostSim::Row>* rows = nullptr) {
  SCOPED_TRACE(mbxPath);
  // ".mbx" becomes ".idx" by replacing the last three characters.
  const std::string idxPath = mbxPath.substr(0, mbxPath.size() - 3) + "idx";
  const auto messages = ReadMailbox(ReadFileBytes(mbxPath));
  const auto lines = ReadIndex(ReadFileBytes(idxPath));
  // An ASSERT here returns from this function only; the calling test goes on to its next check.
  ASSERT_EQ(lines.size(), messages.size() + 1) << "a header line and one line per message";
  EXPECT_EQ(lines[0].raw[11], "HostSim index 1");
  if (rows) {
    ASSERT_EQ(rows->size(), messages.size());
  }
  const HostTime host;
  for (size_t i = 0; i < messages.size(); ++i) {
    const MailboxMessage& m = messages[i];
    const IndexLine& l = lines[i + 1];
    SCOPED_TRACE("message " + std::to_string(i) + " " + m.Field("subject"));
    // A subject with encoded words would differ between the raw field and the host's decoded
    // value, so such a message stops the check instead of failing field by field.
    ASSERT_EQ(m.Field("subject").find("=?"), std::string::npos) << "this reading knows no encoded words";
    EXPECT_EQ(l.f[0], std::to_string(m.offset));
    EXPECT_EQ(l.f[1], Clean(m.Field("from")));
    EXPECT_EQ(l.f[2], Clean(m.Field("to")));
    EXPECT_EQ(l.f[3], Clean(m.Field("subject")));
    const auto msgIds = AngleIds(m.Field("message-id"));
    const auto msgWords = WordsOf(m.Field("message-id"));
    // The message id is the first angle-bracket span, else the first word, else empty.
    EXPECT_EQ(l.f[6], !msgIds.empty() ? msgIds.front() : (msgWords.empty() ? "" : msgWords.front()));
    std::string parent;
    const auto replyIds = AngleIds(m.Field("in-reply-to"));
    const auto replyWords = WordsOf(m.Field("in-reply-to"));
    const auto refIds = AngleIds(m.Field("references"));
    const auto refWords = WordsOf(m.Field("references"));
    // Parent order: the first id in In-Reply-To; else In-Reply-To when it is a single bare word;
    // else the last id in References; else the last word of References.
    if (!replyIds.empty()) parent = replyIds.front();
    else if (replyWords.size() == 1) parent = replyWords.front();
    else if (!refIds.empty()) parent = refIds.back();
    else if (!refWords.empty()) parent = refWords.back();
    EXPECT_EQ(l.f[7], parent);
    EXPECT_EQ(l.f[8], !refIds.empty() ? refIds.front() : (refWords.empty() ? "" : refWords.front()));
    // The size counts every byte from the "From:" line to the next message, CRLFs included.
    EXPECT_EQ(l.f[9], std::to_string(m.bytes.size()));
    const unsigned colour = LeadingNumber(m.Field("x-becky-color"));
    const unsigned priority = std::min(LeadingNumber(m.Field("x-priority")), 9u);
    // Colour and priority share one number, colour*10 + priority, with a colour above 0xFFFFFF
    // counted as 0 and the priority capped at 9: colour 255 with priority 4 gives "2554".
    EXPECT_EQ(l.f[10], std::to_string((colour <= 0xFFFFFF ? colour : 0) * 10 + priority));
    // A resent mark gives the tens digit and a reply mark the units: both set give "11", only
    // resent gives "10".
    EXPECT_EQ(l.f[11], std::to_string((LeadingNumber(m.Field("x-becky-resent")) > 0 ? 10 : 0) +
                                      (LeadingNumber(m.Field("x-becky-reply")) > 0 ? 1 : 0)));

    const uint32_t stamp = static_cast<uint32_t>(std::strtoul(l.f[4].c_str(), nullptr, 10));
    const auto utc = ParseDate(TrimControl(m.Field("date")));
    // A date that cannot be turned into local time compares as 0.
    const int64_t local = utc ? UtcToLocal(*utc).value_or(0) : 0;
    const auto shown = host.ToLocal(stamp);
    // No readable date requires a zero stamp; when the host has no offset (see Offset) the stored
    // time is not compared at all.
    if (!utc) {
      EXPECT_EQ(stamp, 0u) << "no readable date";
    } else if (shown) {
      if (host.Reachable(local)) {
        EXPECT_EQ(*shown, local) << "the stored time gives the mail's local time back";
      } else {
        EXPECT_EQ(std::llabs(*shown - local), 3600) << "a local time no stored time gives";
      }
    }
    if (rows) {
      const HostSim::Row& r = (*rows)[i];
      EXPECT_EQ(r.subject, l.f[3]);
      EXPECT_EQ(r.size, l.f[9]);
      // The list's date column is the stored time as the host's rule turns it back.
      const std::string expected = !utc ? "" : shown ? ListDate(*shown) : ListDate(local);
      EXPECT_EQ(r.date, expected);
    }
  }
}

// Replaces the first occurrence only, and returns s unchanged when from is absent.
std::string ReplaceOnce(std::string s, const std::string& from, const std::string& to) {
  const size_t p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// A UTF-8 literal as CP932 bytes.
std::string Ja(const char* utf8) {
  // With length -1 the terminating null is converted too and counted in n, so out ends in a null
  // and the returned string stops there.
  wchar_t wide[256];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  char out[512];
  WideCharToMultiByte(932, 0, wide, n, out, sizeof out, nullptr, nullptr);
  return out;
}

// ---- Tests --------------------------------------------------------------------------------------------

class HostSimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.ready()) << host_.problem(); }
  HWND Main() const { return host_.Window("main"); }
  HostSim host_;
};

TEST_F(HostSimTest, AClickOnARowFocusesItAndShowsItInTheHeaderPane) {
  ASSERT_EQ(host_.StateOf("folder"), "\\Main\\InBox");
  EXPECT_EQ(host_.StateOf("date_label"), "Sent Date: ");
  EXPECT_EQ(host_.StateOf("subject_label"), "Subject: ");
  const auto rows = host_.Rows();
  ASSERT_GT(rows.size(), 10u);
  // An empty flags field means none of read, selected or focused.
  for (const auto& r : rows) EXPECT_EQ(r.flags, "") << "all unread, none selected at start";

  ASSERT_TRUE(host_.ClickRow(4));
  // The click goes through the host's input queue, so the focus change is awaited rather than read
  // at once.
  ASSERT_TRUE(host_.WaitForState("focused", "4"));
  const auto messages = ReadMailbox(ReadFileBytes(host_.File("User0\\InBox.mbx")));
  const auto state = host_.State();
  EXPECT_EQ(state.at("subject_label"), "Subject: " + rows[4].subject);
  // The label shows the trimmed Date header as written, unlike the list's formatted date column.
  EXPECT_EQ(state.at("date_label"), "Sent Date: " + TrimControl(messages[4].Field("date")));
  // One click marks the row read, selected and focused.
  EXPECT_EQ(host_.Rows()[4].flags, "rsf");

  // A mail without a subject shows "(non-title)".
  size_t untitled = 0;
  while (untitled < rows.size() && !rows[untitled].subject.empty()) ++untitled;
  // The sample must hold a mail with an empty subject for this part.
  ASSERT_LT(untitled, rows.size());
  ASSERT_TRUE(host_.ClickRow(static_cast<int>(untitled)));
  ASSERT_TRUE(host_.WaitForState("focused", std::to_string(untitled)));
  EXPECT_EQ(host_.StateOf("subject_label"), "Subject: (non-title)");

  // A click on a folder fills the list with that folder's mail.
  ASSERT_TRUE(host_.ClickTreeItem("\\Main\\InBox\\Lists"));
  ASSERT_TRUE(host_.WaitForState("folder", "\\Main\\InBox\\Lists"));
  // The list must hold exactly as many rows as this reading of the folder's mailbox finds.
  EXPECT_EQ(host_.Rows().size(), ReadMailbox(ReadFileBytes(host_.File("User0\\InBox\\Lists.mbx"))).size());
  EXPECT_EQ(host_.StateOf("subject_label"), "Subject: ");
}

TEST_F(HostSimTest, ATopLevelItemOpensItsMailboxAndTheSelectionMovesIntoIt) {
  // A top-level item named by an address, opened by a click; the list then shows that mailbox's
  // InBox.
  const std::string bob = "\\bob@mail.example.net";
  HWND tree = host_.Window("tree");
  const HTREEITEM before = TreeView_GetRoot(tree);
  ASSERT_TRUE(host_.ClickTreeItem(bob));
  ASSERT_TRUE(host_.WaitForState("folder", bob + "\\InBox"));
  EXPECT_EQ(host_.StateOf("first_root"), "bob@mail.example.net");
  EXPECT_EQ(host_.StateOf("open_mailbox"), "bob@mail.example.net");
  // Compared by handle: a rebuilt tree gives its root a new handle.
  EXPECT_NE(TreeView_GetRoot(tree), before) << "the tree was rebuilt with the opened mailbox first";
  const auto paths = host_.TreePaths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), bob);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "\\Main\\Outbox\\Sent"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "\\Lists\\InBox"), paths.end());

  // Selected by a program, as a jump does: the selection stays on the top-level item when the message
  // returns, and moves to the mailbox's first folder a moment later.
  HTREEITEM main = TreeView_GetNextSibling(tree, TreeView_GetRoot(tree));
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(TreeView_SelectItem(tree, main));
  EXPECT_EQ(TreeView_GetSelection(tree), main);
  // The move into the mailbox's first folder comes after the message returns, so it is awaited.
  ASSERT_TRUE(host_.WaitForState("folder", "\\Main\\InBox"));
  EXPECT_EQ(host_.StateOf("first_root"), "Main");
}

TEST_F(HostSimTest, ItemDataStayWithTheirMailWhenTheListIsSortedAndStartAfreshInAnotherMailbox) {
  const auto before = host_.Rows();
  std::map<LPARAM, std::string> subjects;
  std::set<LPARAM> seen;
  for (const auto& r : before) {
    subjects[r.itemData] = r.subject;
    // The map below relies on these being unique; a duplicate would make two subjects share one
    // key.
    EXPECT_TRUE(seen.insert(r.itemData).second) << "item data are unique in the folder";
  }
  bool ok = false;
  // Column 1 descending, through the channel rather than a header click; the loop checks the order
  // with std::string comparison, i.e. byte order.
  host_.Request("sort 1 desc", &ok);
  ASSERT_TRUE(ok);
  const auto after = host_.Rows();
  ASSERT_EQ(after.size(), before.size());
  // Only shows that the first row changed; the loop below shows each row kept its own item data.
  EXPECT_NE(after.front().itemData, before.front().itemData) << "the rows moved";
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].subject, subjects[after[i].itemData]);
    if (i) {
      EXPECT_GE(after[i - 1].subject, after[i].subject);
    }
  }
  // Leaving the folder and coming back keeps them; opening another mailbox starts them afresh.
  ASSERT_TRUE(host_.ClickTreeItem("\\Main\\Projects"));
  ASSERT_TRUE(host_.WaitForState("folder", "\\Main\\Projects"));
  ASSERT_TRUE(host_.ClickTreeItem("\\Main\\InBox"));
  ASSERT_TRUE(host_.WaitForState("folder", "\\Main\\InBox"));
  // subjects was filled before the sort, so this checks the item data survived both the sort and
  // the round trip to another folder.
  for (const auto& r : host_.Rows()) EXPECT_EQ(r.subject, subjects[r.itemData]);
  ASSERT_TRUE(host_.ClickTreeItem("\\Lists"));
  ASSERT_TRUE(host_.WaitForState("folder", "\\Lists\\InBox"));
  // The first row of the newly opened mailbox has item data 1.
  EXPECT_EQ(host_.Rows().front().itemData, 1) << "numbering restarts with the opened mailbox";
}

TEST_F(HostSimTest, DeletingAMailMovesItToTheTrash) {
  const std::string inbox = host_.File("User0\\InBox.mbx"), trash = host_.File("User0\\Trash.mbx");
  const auto messages = ReadMailbox(ReadFileBytes(inbox));
  const size_t trashCount = ReadMailbox(ReadFileBytes(trash)).size();
  bool ok = false;
  host_.Request("delete 2", &ok);
  ASSERT_TRUE(ok);
  const auto left = ReadMailbox(ReadFileBytes(inbox));
  ASSERT_EQ(left.size(), messages.size() - 1);
  // Later messages move down one place, so the old fourth message is now at index 2.
  EXPECT_EQ(left[2].bytes, messages[3].bytes);
  const auto trashed = ReadMailbox(ReadFileBytes(trash));
  ASSERT_EQ(trashed.size(), trashCount + 1);
  // The deleted message is appended at the end of the trash, byte for byte.
  EXPECT_EQ(trashed.back().bytes, messages[2].bytes);
  EXPECT_EQ(host_.Rows().size(), messages.size() - 1);
  ExpectIndexMatchesMailbox(inbox);
  ExpectIndexMatchesMailbox(trash);
}

TEST_F(HostSimTest, ReorganisingPutsEachMessageAfterItsParentAndKeepsEveryByte) {
  const std::string path = host_.File("User0\\InBox.mbx");
  const auto before = ReadMailbox(ReadFileBytes(path));
  // Counts messages whose parent comes later in the file. The parent is the first id in
  // In-Reply-To, or when that field is empty the last id in References; messages without ids are
  // not placed, and the first message of a repeated id keeps its position.
  const auto parentFirst = [](const std::vector<MailboxMessage>& messages) {
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < messages.size(); ++i) {
      const auto ids = AngleIds(messages[i].Field("message-id"));
      if (!ids.empty()) position.emplace(ids.front(), i);
    }
    size_t late = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
      auto parent = AngleIds(messages[i].Field("in-reply-to"));
      if (parent.empty()) parent = AngleIds(messages[i].Field("references"));
      if (parent.empty()) continue;
      const auto it = position.find(messages[i].Field("in-reply-to").empty() ? parent.back() : parent.front());
      if (it != position.end() && it->second > i) ++late;
    }
    return late;
  };
  ASSERT_GT(parentFirst(before), 0u) << "the sample has replies before their parents";

  // A sent WM_COMMAND returns once the command has been handled, so the rewritten file can be read
  // right after.
  ASSERT_TRUE(SendMessageA(Main(), WM_COMMAND, kReorganise, 0) == 0);
  const auto after = ReadMailbox(ReadFileBytes(path));
  EXPECT_EQ(parentFirst(after), 0u);
  // Multisets compare the messages byte for byte regardless of order.
  std::multiset<std::string> a, b;
  for (const auto& m : before) a.insert(m.bytes);
  for (const auto& m : after) b.insert(m.bytes);
  EXPECT_EQ(a, b) << "the same messages, byte for byte";
  ExpectIndexMatchesMailbox(path, nullptr);
  EXPECT_EQ(host_.CommandCount(kReorganise), 1);
}

// MoveFileA fails on a file some process has open without delete sharing, so each rename
// succeeding shows no handle was left open; the file is moved back for whatever runs next.
TEST_F(HostSimTest, MailboxAndIndexFilesAreNeverHeldOpen) {
  const std::string mbx = host_.File("User0\\InBox.mbx"), idx = host_.File("User0\\InBox.idx");
  ASSERT_TRUE(host_.ClickRow(1));  // reads the message text from the mailbox
  ASSERT_TRUE(host_.WaitForState("focused", "1"));
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kRebuildIndex, 0), 0);
  // The return value is not checked here.
  SendMessageA(Main(), WM_COMMAND, 32859, 0);  // writes the read marks
  for (const std::string& file : {mbx, idx}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(MoveFileA(file.c_str(), (file + ".moved").c_str())) << GetLastError();
    EXPECT_TRUE(MoveFileA((file + ".moved").c_str(), file.c_str())) << GetLastError();
  }
}

// Rows 0 and 2 are read by the clicks; focus then goes back to row 0 through the channel, so the
// next unread rows after it are 1 and 3.
TEST_F(HostSimTest, UnreadJumpFocusesTheNextUnreadMailAndRecordsCtrl) {
  ASSERT_TRUE(host_.ClickRow(0));
  ASSERT_TRUE(host_.WaitForState("focused", "0"));
  ASSERT_TRUE(host_.ClickRow(2));
  ASSERT_TRUE(host_.WaitForState("focused", "2"));
  host_.Request("focus 0");
  // Posted rather than sent, so the log records it as "posted" and the test goes on while the host
  // handles it.
  PostMessageA(Main(), WM_COMMAND, kUnreadJump, 0);
  ASSERT_TRUE(host_.WaitForState("focused", "1")) << "row 1 is the next unread one";
  PostMessageA(Main(), WM_COMMAND, kUnreadJump, 0);
  ASSERT_TRUE(host_.WaitForState("focused", "3")) << "row 2 was read";

  ASSERT_TRUE(BringToFront(Main()));
  // A real key press; the wait makes sure the host has seen Ctrl go down before the jump is
  // posted, so that jump is logged with ctrl true.
  KeyDown(VK_CONTROL);
  ASSERT_TRUE(WaitUntil([&] {
    const auto keys = host_.Keys();
    return !keys.empty() && keys.back().vk == VK_CONTROL && keys.back().kind == "down";
  }));
  PostMessageA(Main(), WM_COMMAND, kUnreadJump, 0);
  ASSERT_TRUE(host_.WaitForState("focused", "4"));
  KeyUp(VK_CONTROL);
  const auto log = host_.CommandLog();
  std::vector<HostSim::Command> jumps;
  for (const auto& c : log)
    if (c.id == kUnreadJump) jumps.push_back(c);
  // Exactly three jumps: the first logged without Ctrl, the third with it; the second's flag is
  // not checked.
  ASSERT_EQ(jumps.size(), 3u);
  EXPECT_FALSE(jumps[0].ctrl);
  EXPECT_TRUE(jumps[2].ctrl);
  for (const auto& c : jumps) EXPECT_EQ(c.via, "posted");
  // The key-up reaches the host asynchronously, so it is awaited before its target is checked.
  EXPECT_TRUE(WaitUntil([&] { return host_.Keys().back().kind == "up"; }));
  EXPECT_EQ(host_.Keys().back().target, "list") << "keys go to the focused list";
}

TEST(HostSimTimer, TheMailCheckTimerQueuesCommandsOnlyWhileSetToEvery) {
  HostSim host({"sample-en", "/check 100"});
  ASSERT_TRUE(host.ready()) << host.problem();
  const auto ticks = [&] { return std::atol(host.StateOf("ticks").c_str()); };
  ASSERT_TRUE(WaitUntil([&] { return host.CommandCount(40001) >= 2; }));
  EXPECT_GE(ticks(), 2);
  for (const auto& c : host.CommandLog()) {
    if (c.id == 40001) {
      EXPECT_EQ(c.via, "posted");
    }
  }
  host.Request("check never");
  // A timer tick comes only when the queue is empty, so after one the checks queued before are handled.
  const long now = ticks();
  ASSERT_TRUE(WaitUntil([&] { return ticks() > now; }));
  // "clear" empties the command counts, so any 40001 counted afterwards came from ticks while
  // checking was off.
  host.Request("clear");
  ASSERT_TRUE(WaitUntil([&] { return ticks() >= 3; }));
  EXPECT_EQ(host.CommandCount(40001), 0);
}

TEST_F(HostSimTest, PreferencesMakeTheirThirdPageOnFirstShowAndOkStoresTheChoice) {
  // The sample starts with checking set to "every", which the first dialog round changes.
  ASSERT_EQ(host_.StateOf("check"), "every");
  // Posted, so the test is not blocked while the host handles the command; the dialog is found by
  // title in the host's process.
  const auto open = [&]() -> HWND {
    PostMessageA(Main(), WM_COMMAND, kPreferences, 0);
    HWND dialog = nullptr;
    // The dialog shows once its controls are made.
    WaitUntil([&] {
      return (dialog = FindTopWindow(nullptr, "Preferences", host_.id())) != nullptr && IsWindowVisible(dialog);
    });
    return dialog;
  };
  const auto button = [](HWND dialog, const char* text) -> HWND {
    for (HWND b : ChildrenOfClass(dialog, "Button"))
      if (WindowText(b) == text) return b;
    return nullptr;
  };
  HWND dialog = open();
  ASSERT_NE(dialog, nullptr);
  const auto tabs = ChildrenOfClass(dialog, "SysTabControl32");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_GE(SendMessageA(tabs[0], TCM_GETITEMCOUNT, 0, 0), 3);
  // The third page's buttons must not exist before that page is first shown, while the dialog's
  // own OK button already does.
  EXPECT_EQ(button(dialog, "&Never"), nullptr) << "the third page's buttons come with its first showing";
  ASSERT_NE(button(dialog, "OK"), nullptr);

  // Index 2 is the third tab; posted, so the page's buttons are awaited below.
  PostMessageA(tabs[0], TCM_SETCURFOCUS, 2, 0);
  HWND never = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (never = button(dialog, "&Never")) != nullptr && IsWindowVisible(never); }));
  ASSERT_NE(button(dialog, "E&very"), nullptr);
  EXPECT_EQ(SendMessageA(button(dialog, "E&very"), BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_TRUE(BringToFront(dialog));
  // A real click needs the dialog in front.
  ClickWindowCentre(never);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageA(never, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ClickWindowCentre(button(dialog, "OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(host_.StateOf("check"), "never");

  // Driven by messages instead, as a program does it: BM_CLICK on Every, then on OK.
  dialog = open();
  ASSERT_NE(dialog, nullptr);
  HWND tab = ChildrenOfClass(dialog, "SysTabControl32").at(0);
  PostMessageA(tab, TCM_SETCURFOCUS, 2, 0);
  HWND every = nullptr;
  // The page shows its buttons once they are all made and checked.
  ASSERT_TRUE(WaitUntil([&] { return (every = button(dialog, "E&very")) != nullptr && IsWindowVisible(every); }));
  EXPECT_EQ(SendMessageA(button(dialog, "&Never"), BM_GETCHECK, 0, 0), BST_CHECKED);
  // BM_CLICK is sent, so Every is checked before OK is pressed.
  SendMessageA(every, BM_CLICK, 0, 0);
  SendMessageA(button(dialog, "OK"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(host_.StateOf("check"), "every");
  // Both OK presses, the clicked one and the BM_CLICK one, are counted.
  EXPECT_EQ(host_.StateOf("preferences_accepted"), "2");
}

TEST_F(HostSimTest, TheSocketSinkExistsExactlyWhileATransferRuns) {
  // Found by title in the given process only, so another program's sink does not count as the
  // host's.
  const auto sinkOf = [](DWORD pid) { return FindTopWindow(nullptr, "Socket Notification Sink", pid); };
  EXPECT_EQ(sinkOf(host_.id()), nullptr);
  bool ok = false;
  host_.Request("transfer start", &ok);
  ASSERT_TRUE(ok);
  HWND sink = sinkOf(host_.id());
  ASSERT_NE(sink, nullptr);
  // A null parent marks a top-level window.
  EXPECT_EQ(GetParent(sink), nullptr) << "a top-level window";
  EXPECT_EQ(host_.StateOf("transfer"), "1");
  host_.Request("transfer stop");
  EXPECT_EQ(sinkOf(host_.id()), nullptr);
  EXPECT_EQ(host_.StateOf("transfer"), "0");

  // A transfer given a number ends by itself; its sink is awaited to vanish within 5 s.
  host_.Request("transfer start 300");
  EXPECT_NE(sinkOf(host_.id()), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return sinkOf(host_.id()) == nullptr; }, 5000));

  // Another program's sink.
  Process other(BinDir() + "HOSTSIM.EXE", "/sink");
  ASSERT_TRUE(WaitUntil([&] { return sinkOf(other.id()) != nullptr; }));
  EXPECT_EQ(sinkOf(host_.id()), nullptr);
  EXPECT_EQ(host_.StateOf("transfer"), "0");
}

TEST_F(HostSimTest, TheSearchWindowAndTheMainWindowFollowTheChannel) {
  host_.Request("search open report");
  HWND search = FindTopWindow(nullptr, "Search Result", host_.id());
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(IsWindowVisible(search));
  host_.Request("search close");
  EXPECT_FALSE(IsWindow(search));

  host_.Request("window minimize");
  EXPECT_TRUE(IsIconic(Main()));
  host_.Request("window restore");
  EXPECT_FALSE(IsIconic(Main()));
  // Arguments are x, y, width, height; the height is not checked.
  host_.Request("window move 60 70 900 650");
  RECT r;
  GetWindowRect(Main(), &r);
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right - r.left, 900);

  HWND gate = host_.Window("toolbar2");
  EXPECT_FALSE(IsWindowVisible(gate)) << "the last toolbar is hidden normally";
  host_.Request("gate show");
  EXPECT_TRUE(IsWindowVisible(gate));
  host_.Request("gate hide");
  EXPECT_FALSE(IsWindowVisible(gate));
}

TEST_F(HostSimTest, MemoryFiguresShowABufferLeftInTheProcess) {
  // Pulls "key=value" out of the "memory" reply; an absent key gives -1.
  const auto figure = [&](const char* key) {
    const std::string reply = host_.Request("memory");
    const size_t p = reply.find(std::string(key) + "=");
    return p == std::string::npos ? -1ll : std::atoll(reply.c_str() + p + std::strlen(key) + 1);
  };
  const long long regions = figure("private_regions"), bytes = figure("private_bytes");
  ASSERT_GT(regions, 0);
  // VirtualAllocEx and VirtualFreeEx need only PROCESS_VM_OPERATION.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION, FALSE, host_.id());
  ASSERT_NE(process, nullptr);
  void* buffer = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(buffer, nullptr);
  // One committed 4096-byte allocation adds one private region and 4096 private bytes.
  EXPECT_EQ(figure("private_regions"), regions + 1);
  EXPECT_EQ(figure("private_bytes"), bytes + 4096);
  VirtualFreeEx(process, buffer, 0, MEM_RELEASE);
  EXPECT_EQ(figure("private_regions"), regions);
  CloseHandle(process);
}

TEST_F(HostSimTest, AMailboxThatVanishesOrIsLockedEmptiesTheListAndKeepsTheIndex) {
  const std::string mbx = host_.File("User0\\InBox.mbx"), idx = host_.File("User0\\InBox.idx");
  const std::string index = ReadFileBytes(idx), mailbox = ReadFileBytes(mbx);
  const size_t rows = host_.Rows().size();
  // With the mailbox gone, the rebuild must empty the list, report the file in last_error and
  // leave the index alone.
  ASSERT_TRUE(MoveFileA(mbx.c_str(), (mbx + ".away").c_str()));
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kRebuildIndex, 0), 0);
  EXPECT_EQ(host_.Rows().size(), 0u);
  EXPECT_NE(host_.StateOf("last_error").find("InBox.mbx"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(idx), index) << "the index is left as it was";
  ASSERT_TRUE(MoveFileA((mbx + ".away").c_str(), mbx.c_str()));
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kRebuildIndex, 0), 0);
  ASSERT_EQ(host_.Rows().size(), rows);

  // Empties the logged state before the locked-file part.
  host_.Request("clear");
  // Share mode 0 keeps every other open of the mailbox out until the handle is closed.
  HANDLE locked = CreateFileA(mbx.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  // Reorganising cannot read the locked mailbox and leaves the list alone; the rebuild that
  // follows empties it.
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kReorganise, 0), 0);
  EXPECT_EQ(host_.Rows().size(), rows) << "nothing was read, so the list stays";
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kRebuildIndex, 0), 0);
  EXPECT_EQ(host_.Rows().size(), 0u);
  CloseHandle(locked);
  EXPECT_EQ(ReadFileBytes(mbx), mailbox) << "a locked mailbox is not changed";
  EXPECT_EQ(ReadFileBytes(idx), index);
  ASSERT_EQ(SendMessageA(Main(), WM_COMMAND, kRebuildIndex, 0), 0);
  EXPECT_EQ(host_.Rows().size(), rows);
}

// A buffer in another process's memory, for the control messages that carry structures and text.
class RemoteBuffer {
 public:
  explicit RemoteBuffer(DWORD pid)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
        base_(process_ ? static_cast<char*>(VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE,
                                                            PAGE_READWRITE))
                       : nullptr) {}
  ~RemoteBuffer() {
    if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  char* at(size_t offset) const { return base_ + offset; }
  template <typename T>
  void Write(const T& value) const {
    // Write and Read always use offset 0; the copy's result is not checked.
    WriteProcessMemory(process_, base_, &value, sizeof value, nullptr);
  }
  template <typename T>
  T Read() const {
    T value{};
    ReadProcessMemory(process_, base_, &value, sizeof value, nullptr);
    return value;
  }
  // Reads size bytes and cuts at the first null; without one, all size bytes are kept.
  std::string Text(size_t offset, size_t size) const {
    std::string bytes(size, '\0');
    ReadProcessMemory(process_, base_ + offset, bytes.data(), size, nullptr);
    return bytes.substr(0, bytes.find('\0'));
  }
  explicit operator bool() const { return base_ != nullptr; }

 private:
  HANDLE process_;
  char* base_;
};

// Structures go at offset 0 and text at offset 40 of the remote page, so the control fills the
// text where pszText points in its own process.
TEST_F(HostSimTest, TheControlsAnswerRequestsMadeThroughABufferInItsProcess) {
  ASSERT_TRUE(host_.ClickRow(3));
  ASSERT_TRUE(host_.WaitForState("focused", "3"));
  const auto row = host_.Rows()[3];
  HWND list = host_.Window("list"), tree = host_.Window("tree");
  RemoteBuffer buffer(host_.id());
  ASSERT_TRUE(buffer);
  const auto subItem = [&](int index, int sub) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.iSubItem = sub;
    item.pszText = buffer.at(40);
    item.cchTextMax = 256;
    buffer.Write(item);
    SendMessageA(list, LVM_GETITEMA, index, reinterpret_cast<LPARAM>(buffer.at(0)));
    return buffer.Text(40, 256);
  };
  EXPECT_EQ(subItem(3, 1), row.subject);
  EXPECT_EQ(subItem(3, 3), row.date);
  EXPECT_EQ(subItem(3, 4), row.size);
  // -1 starts the search from the first item.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);

  LVITEMA param{};
  param.mask = LVIF_PARAM;
  param.iItem = 3;
  buffer.Write(param);
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(buffer.at(0)));
  // The control wrote the item data into the remote copy, which is read back whole.
  EXPECT_EQ(buffer.Read<LVITEMA>().lParam, row.itemData);
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = row.itemData;
  buffer.Write(find);
  // LVFI_PARAM finds an item by its item data; -1 searches from the start.
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer.at(0))), 3);

  // The selected folder's label, and its parent's.
  HTREEITEM item = TreeView_GetSelection(tree);
  std::string path;
  // Walks from the selection up to the root, putting each label in front, so InBox then Main gives
  // "\Main\InBox".
  for (; item; item = TreeView_GetParent(tree, item)) {
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = buffer.at(40);
    tvi.cchTextMax = 1024;
    buffer.Write(tvi);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(buffer.at(0)));
    path = "\\" + buffer.Text(40, 1024) + path;
  }
  EXPECT_EQ(path, "\\Main\\InBox");
  // The header labels are plain window texts.
  EXPECT_EQ(WindowText(host_.Window("subject_label")), "Subject: " + row.subject);
}

TEST(HostSimSwitch, TheJapaneseSwitchGivesCp932TextsOnAnySystem) {
  HostSim host({"sample-en", "/ja"});
  ASSERT_TRUE(host.ready()) << host.problem();
  const auto state = host.State();
  EXPECT_EQ(state.at("folder"), "\\Main\\" + Ja("受信箱"));
  EXPECT_EQ(state.at("subject_label"), Ja("件名："));
  EXPECT_EQ(state.at("date_label"), Ja("送信日付："));
  const auto paths = host.TreePaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "\\Main\\" + Ja("送信箱") + "\\" + Ja("送信済")), paths.end());
}

// The set of controls as a program that attaches to the host collects it: first or last of each class.
struct ControlSet {
  // The handles CollectControls found, one per control the tests name; null where none was found.
  HWND tree = nullptr, list = nullptr, firstToolbar = nullptr, lastToolbar = nullptr, mailInfo = nullptr,
       mdi = nullptr, dateLabel = nullptr, subjectLabel = nullptr;
  // True only when every member was found.
  bool complete() const {
    return tree && list && firstToolbar && lastToolbar && mailInfo && mdi && dateLabel && subjectLabel;
  }
};

// Keeps the first child found of each class, except lastToolbar and mailInfo, which keep the last
// match. The first Static child always becomes dateLabel, the subject label is the first Static
// whose text starts with "Subject" or with the given bytes, and the MDI window must have an
// "AfxMDI" class prefix and be enabled. rfind(x, 0) == 0 is a starts-with test.
ControlSet CollectControls(HWND main) {
  ControlSet s;
  for (HWND h : ChildrenOfClass(main, nullptr)) {
    const std::string cls = ClassName(h), text = WindowText(h);
    if (cls == "SysListView32" && !s.list) s.list = h;
    if (cls == "SysTreeView32" && !s.tree) s.tree = h;
    if (cls == "ToolbarWindow32") {
      if (!s.firstToolbar) s.firstToolbar = h;
      s.lastToolbar = h;
    }
    if (cls == "Button" && text == "MAILINFO") s.mailInfo = h;
    if (cls.rfind("AfxMDI", 0) == 0 && IsWindowEnabled(h) && !s.mdi) s.mdi = h;
    if (cls == "Static") {
      if (!s.dateLabel) s.dateLabel = h;
      if (!s.subjectLabel && (text.rfind("\x8c\x8f\x96\xbc", 0) == 0 || text.rfind("Subject", 0) == 0))
        s.subjectLabel = h;
    }
  }
  return s;
}

TEST(HostSimControls, TheFullSetIsFoundAsIntended) {
  HostSim host;
  ASSERT_TRUE(host.ready()) << host.problem();
  const ControlSet s = CollectControls(host.Window("main"));
  ASSERT_TRUE(s.complete());
  EXPECT_EQ(s.tree, host.Window("tree"));
  EXPECT_EQ(s.list, host.Window("list"));
  EXPECT_EQ(s.firstToolbar, host.Window("toolbar1"));
  EXPECT_EQ(s.lastToolbar, host.Window("toolbar2"));
  EXPECT_EQ(s.mailInfo, host.Window("mailinfo"));
  EXPECT_EQ(s.mdi, host.Window("mdi"));
  EXPECT_EQ(s.dateLabel, host.Window("date_label"));
  EXPECT_EQ(s.subjectLabel, host.Window("subject_label"));
}

TEST(HostSimControls, EachControlCanStartMissingAndComeLater) {
  struct Case {
    const char* name;
    HWND ControlSet::*member;
  };
  const Case cases[] = {{"tree", &ControlSet::tree},           {"list", &ControlSet::list},
                        {"toolbar", &ControlSet::firstToolbar}, {"mailinfo", &ControlSet::mailInfo},
                        {"mdi", &ControlSet::mdi},              {"labels", &ControlSet::dateLabel},
                        {"subjectlabel", &ControlSet::subjectLabel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostSim host({"sample-en", std::string("/missing ") + c.name});
    ASSERT_TRUE(host.ready()) << host.problem();
    const ControlSet before = CollectControls(host.Window("main"));
    EXPECT_FALSE(before.complete());
    EXPECT_EQ(before.*c.member, nullptr);
    bool ok = false;
    host.Request(std::string("add ") + c.name, &ok);
    ASSERT_TRUE(ok);
    const ControlSet after = CollectControls(host.Window("main"));
    EXPECT_TRUE(after.complete());
    EXPECT_EQ(after.dateLabel, host.Window("date_label"));
    EXPECT_EQ(after.lastToolbar, host.Window("toolbar2"));
    // A folder must still be shown after the late control arrives.
    EXPECT_EQ(host.StateOf("folder").empty(), false);
  }
}

// ---- As hard to drive as a real host, on request -------------------------------------------------------

class HostSimHard : public HostSimTest {
 protected:
  // A failed ASSERT here leaves only Ask; the failure is recorded and the test itself goes on.
  void Ask(const std::string& request) {
    bool ok = false;
    host_.Request(request, &ok);
    ASSERT_TRUE(ok) << request;
  }
};

TEST_F(HostSimHard, TheTreeRefusesSelectionsForAWhileAndTheThreadStalls) {
  HWND tree = host_.Window("tree");
  const HTREEITEM root = TreeView_GetRoot(tree);
  const HTREEITEM first = TreeView_GetChild(tree, root);  // InBox, selected
  const HTREEITEM second = TreeView_GetNextSibling(tree, first);
  ASSERT_NE(second, nullptr);
  // Selections are refused for a while; the refused selection must leave the folder as it was and
  // be counted.
  Ask("tree refuse 800");
  EXPECT_FALSE(TreeView_SelectItem(tree, second));
  EXPECT_EQ(host_.StateOf("folder"), "\\Main\\InBox");
  EXPECT_EQ(host_.StateOf("refused"), "1");
  // Waits past the refusal before a selection is tried again.
  Sleep(900);
  EXPECT_TRUE(TreeView_SelectItem(tree, second));
  // Busy after each change: a selection right after another is refused, a later one taken.
  Ask("tree busy 600");
  EXPECT_TRUE(TreeView_SelectItem(tree, first));
  EXPECT_FALSE(TreeView_SelectItem(tree, second));
  Sleep(700);
  EXPECT_TRUE(TreeView_SelectItem(tree, second));

  // The next message is held for a while; the check allows 100 ms less for GetTickCount's coarse
  // resolution.
  Ask("stall 700");
  const DWORD start = GetTickCount();
  SendMessageA(host_.Window("list"), LVM_GETITEMCOUNT, 0, 0);
  EXPECT_GE(GetTickCount() - start, 600u);
}

TEST_F(HostSimHard, APostedFillLeavesTheFolderBeforeListedForAMoment) {
  // Makes the list fill arrive as a posted message after the selection rather than during it.
  Ask("fill posted");
  ASSERT_TRUE(host_.ClickRow(3));
  ASSERT_TRUE(host_.WaitForState("focused", "3"));
  const auto inbox = host_.Rows();
  HWND tree = host_.Window("tree");
  // The first child of the root's first child, which the state check below expects to be
  // "\Main\InBox\Lists".
  const HTREEITEM lists = TreeView_GetChild(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
  ASSERT_TRUE(TreeView_SelectItem(tree, lists));
  // The selection message has returned; the fill is still in the stand-in's queue.
  const auto state = host_.State();
  EXPECT_EQ(state.at("folder"), "\\Main\\InBox\\Lists");
  EXPECT_EQ(state.at("list_folder"), "\\Main\\InBox");
  EXPECT_EQ(state.at("focused"), "3");
  // The list still holds the InBox rows until the posted fill runs.
  EXPECT_EQ(host_.Rows().size(), inbox.size());
  ASSERT_TRUE(host_.WaitForState("list_folder", "\\Main\\InBox\\Lists"));
  EXPECT_EQ(host_.Rows().size(), ReadMailbox(ReadFileBytes(host_.File("User0\\InBox\\Lists.mbx"))).size());
}

TEST_F(HostSimHard, ItemDataThatAreTheRowNumbersOfEachFillAndSort) {
  // Item data become the row number plus one after every fill, sort and delete, so any stored item
  // data point at a different mail after a change.
  Ask("itemdata rows");
  const auto check = [&](const char* when) {
    const auto rows = host_.Rows();
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) EXPECT_EQ(r.itemData, r.index + 1) << when;
  };
  check("filled");
  const std::string first = host_.Rows()[0].subject;
  Ask("sort 1 desc");
  check("sorted");
  EXPECT_NE(host_.Rows()[0].subject, first);
  Ask("delete 0");
  check("after a delete");
}

TEST_F(HostSimHard, LabelsShowUnreadCountsAndFoldersCanBeRenamedAndTheTreeRebuilt) {
  Ask("tree counts on");
  // All rows are unread at start, so the unread count shown equals the number of rows.
  const size_t unread = host_.Rows().size();
  EXPECT_EQ(host_.StateOf("folder_shown"), "\\Main\\InBox (" + std::to_string(unread) + ")");
  EXPECT_EQ(host_.StateOf("folder"), "\\Main\\InBox");
  ASSERT_TRUE(host_.ClickRow(2));
  // Reading row 2 lowers the count shown in the label by one.
  ASSERT_TRUE(host_.WaitForState("folder_shown", "\\Main\\InBox (" + std::to_string(unread - 1) + ")"));

  HWND tree = host_.Window("tree");
  const HTREEITEM before = TreeView_GetSelection(tree);
  Ask("tree rebuild");
  // A rebuilt tree has new item handles, so the selection's handle differs even though the folder
  // is the same.
  EXPECT_NE(TreeView_GetSelection(tree), before);
  EXPECT_EQ(host_.StateOf("folder"), "\\Main\\InBox");
  EXPECT_EQ(host_.StateOf("focused"), "2") << "the list is left as it was";

  // The request carries the folder's path and its new name separated by a tab.
  Ask("rename \\Main\\Projects\tWork");
  const auto paths = host_.TreePaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "\\Main\\Work"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "\\Main\\Projects"), paths.end());
}

TEST_F(HostSimHard, ItsOwnMessageBoxDisablesTheMainWindowUntilItIsClosed) {
  Ask("box show 300 Compacting");
  // The request returns before the box is up, so modal is still "0" here and "1" is awaited.
  EXPECT_EQ(host_.StateOf("modal"), "0");
  ASSERT_TRUE(host_.WaitForState("modal", "1"));
  EXPECT_FALSE(IsWindowEnabled(Main()));
  HWND box = WaitForMessageBox(host_.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Compacting");
  Ask("box close");
  ASSERT_TRUE(host_.WaitForState("modal", "0"));
  EXPECT_TRUE(IsWindowEnabled(Main()));
  // One box was shown in this session.
  EXPECT_EQ(host_.StateOf("boxes"), "1");
}

// Run in several time zones (see CMakeLists.txt): the stored times follow the host's own rule.
TEST(HostSimIndex, IndexesMatchTheMailboxesAndTheList) {
  HostSim host;
  ASSERT_TRUE(host.ready()) << host.problem();
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  // The zone's bias goes into the test report, so runs in different time zones can be told apart.
  RecordProperty("zone_bias", static_cast<int>(tz.Bias));
  const auto rows = host.Rows();
  ExpectIndexMatchesMailbox(host.File("User0\\InBox.mbx"), &rows);
  // These folders are not shown, so only their files are compared.
  for (const char* f : {"User0\\InBox\\Lists.mbx", "User0\\OutBox.mbx", "User0\\OutBox\\Sent.mbx",
                        "User0\\OutBox\\Draft.mbx", "User0\\Trash.mbx", "User0\\Projects.mbx", "User3\\InBox.mbx",
                        "User3\\OutBox\\Sent.mbx", "User2\\InBox.mbx"})
    ExpectIndexMatchesMailbox(host.File(f));

  // The compressed forms occur, so readers meet them.
  int texts = 0, ids = 0;
  for (const char* f : {"User0\\InBox.idx", "User0\\InBox\\Lists.idx", "User0\\Projects.idx"})
    for (const IndexLine& l : ReadIndex(ReadFileBytes(host.File(f)))) {
      // Counts text fields stored as '\x03' followed by more bytes, and id fields stored as a lone
      // '\x03', i.e. copied from the line before.
      for (int k = 1; k <= 3; ++k) texts += !l.raw[k].empty() && l.raw[k][0] == '\x03' && l.raw[k].size() > 1;
      for (int k = 7; k <= 8; ++k) ids += l.raw[k] == "\x03";
    }
  EXPECT_GT(texts, 0);
  EXPECT_GT(ids, 0);

  // The Projects folder: the twins, the folded subject with its marks, and the unreadable date.
  ASSERT_TRUE(host.ClickTreeItem("\\Main\\Projects"));
  ASSERT_TRUE(host.WaitForState("folder", "\\Main\\Projects"));
  const auto projectRows = host.Rows();
  ExpectIndexMatchesMailbox(host.File("User0\\Projects.mbx"), &projectRows);
  ASSERT_GE(projectRows.size(), 4u);
  // The first two rows must show the same date and size.
  EXPECT_EQ(projectRows[0].date + projectRows[0].size, projectRows[1].date + projectRows[1].size);
  EXPECT_EQ(projectRows[2].subject, "A subject that is folded  over two lines");
  EXPECT_EQ(projectRows[3].date, "");
  const auto lines = ReadIndex(ReadFileBytes(host.File("User0\\Projects.idx")));
  EXPECT_EQ(lines[3].f[10], "84215042");
  // "10": the tens digit is set for X-Becky-Resent and the units digit is clear for no
  // X-Becky-Reply.
  EXPECT_EQ(lines[3].f[11], "10");
}

TEST(HostSimIndex, RebuildingAfterTheMailboxChangedOnDiskReadsTheNewHeaders) {
  HostSim host;
  ASSERT_TRUE(host.ready()) << host.problem();
  const std::string path = host.File("User0\\InBox.mbx");
  auto messages = ReadMailbox(ReadFileBytes(path));
  ASSERT_GT(messages.size(), 5u);
  // Puts the added header lines right after the first line, the message's "From:" line, so they
  // stay in the header.
  const auto afterFirstLine = [](const std::string& m, const std::string& add) {
    const size_t eol = m.find("\r\n") + 2;
    return m.substr(0, eol) + add + m.substr(eol);
  };
  // The header lines another program writes: no blank after the colon in the X- fields.
  messages[0].bytes = ReplaceOnce(messages[0].bytes, "Subject: " + TrimControl(messages[0].Field("subject")),
                                  "Subject: Changed on disk");
  // Priority 4 with colour 255 gives "2554", and reply plus resent give "11", as checked below.
  messages[1].bytes = afterFirstLine(messages[1].bytes,
                                     "X-Priority:4\r\nX-Becky-Color:255\r\nX-Becky-Reply:1\r\nX-Becky-Resent:1\r\n");
  // Without a Message-Id the index's id field must be empty.
  messages[2].bytes = ReplaceOnce(messages[2].bytes, "Message-Id: " + TrimControl(messages[2].Field("message-id")) + "\r\n", "");
  // In-Reply-To decides the parent; the second References line is folded with a tab and holds the
  // parent, so the first reference is the top one.
  messages[3].bytes = afterFirstLine(messages[3].bytes,
                                     "In-Reply-To: <parent@example.org>\r\nReferences: <top@example.org>\r\n"
                                     "\t<parent@example.org>\r\n");
  std::string mbx;
  for (const auto& m : messages) mbx += m.bytes;
  // The appended message ends without CRLF, so its last line runs to the end of the file in both
  // readings.
  mbx += "From: New <new@example.org>\r\nSubject: Appended\r\nDate: Mon, 01 Jan 2024 00:00:00 +0000\r\n\r\nno line end";
  ASSERT_TRUE(WriteFileBytes(path, mbx));

  ASSERT_EQ(SendMessageA(host.Window("main"), WM_COMMAND, kRebuildIndex, 0), 0);
  const auto rows = host.Rows();
  ExpectIndexMatchesMailbox(path, &rows);
  const auto lines = ReadIndex(ReadFileBytes(host.File("User0\\InBox.idx")));
  // The header line, each original message and the appended one.
  ASSERT_EQ(lines.size(), messages.size() + 2);
  EXPECT_EQ(lines[1].f[3], "Changed on disk");
  EXPECT_EQ(lines[2].f[10], "2554");
  EXPECT_EQ(lines[2].f[11], "11");
  EXPECT_EQ(lines[3].f[6], "");
  EXPECT_EQ(lines[4].f[7], "<parent@example.org>");
  EXPECT_EQ(lines[4].f[8], "<top@example.org>");
  EXPECT_EQ(lines.back().f[3], "Appended");
  EXPECT_EQ(rows.back().subject, "Appended");
  const auto log = host.CommandLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().id, kRebuildIndex);
  // Sent with SendMessageA, so the log records it as "sent".
  EXPECT_EQ(log.back().via, "sent");
}

// Run under a Japanese locale (see CMakeLists.txt); skipped elsewhere.
class HostSimJapanese : public ::testing::Test {
 protected:
  // GetACP 932 is the Japanese code page. When HOSTSIM_EXPECT_JAPANESE is set the run is meant to
  // be Japanese, so a skip becomes a failure.
  void SetUp() override {
    if (GetACP() != 932) {
      if (std::getenv("HOSTSIM_EXPECT_JAPANESE")) FAIL() << "the Japanese locale did not take effect";
      GTEST_SKIP() << "needs the Japanese code page";
    }
  }
};

TEST_F(HostSimJapanese, TreeLabelsAndDialogShowTheJapaneseTexts) {
  // The Japanese sample with no further arguments, unlike "/ja" on the English sample.
  HostSim host({"sample-ja", ""});
  ASSERT_TRUE(host.ready()) << host.problem();
  const std::string root = "\\" + Ja("メイン");
  EXPECT_EQ(host.StateOf("folder"), root + "\\" + Ja("受信箱"));
  const auto paths = host.TreePaths();
  for (const char* label : {"受信箱", "受信箱\\Lists", "送信箱", "送信箱\\送信済", "送信箱\\草稿", "ごみ箱", "仕事"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), root + "\\" + Ja(label)), paths.end()) << label;
  EXPECT_NE(std::find(paths.begin(), paths.end(), "\\hanako@mail.example.jp"), paths.end());
  EXPECT_EQ(host.StateOf("date_label"), Ja("送信日付："));
  EXPECT_EQ(host.StateOf("subject_label"), Ja("件名："));

  // Encoded subjects are shown decoded; two adjacent encoded words join.
  ASSERT_TRUE(host.ClickTreeItem(root + "\\" + Ja("仕事")));
  ASSERT_TRUE(host.WaitForState("folder", root + "\\" + Ja("仕事")));
  const auto rows = host.Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].subject, Ja("見積書の送付"));
  EXPECT_EQ(rows[1].subject, "Re: " + Ja("見積書の送付"));
  EXPECT_EQ(rows[1].from, Ja("鈴木") + " <suzuki@example.jp>");
  ASSERT_TRUE(host.ClickRow(0));
  ASSERT_TRUE(host.WaitForState("focused", "0"));
  EXPECT_EQ(host.StateOf("subject_label"), Ja("件名：") + Ja("見積書の送付"));
  // The date label shows the Date header as written, not converted to local time.
  EXPECT_EQ(host.StateOf("date_label"), Ja("送信日付：") + "Tue, 05 Mar 2024 10:20:30 +0900");
  const auto lines = ReadIndex(ReadFileBytes(host.File("User0\\" + Ja("仕事") + ".idx")));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].f[3], Ja("見積書の送付"));
  EXPECT_EQ(lines[2].f[3], "Re: " + Ja("見積書の送付"));

  // Posted, so the test is not blocked while the host handles it; the dialog is then found by its
  // Japanese title.
  PostMessageA(host.Window("main"), WM_COMMAND, kPreferences, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (dialog = FindTopWindow(nullptr, Ja("設定").c_str(), host.id())) != nullptr && IsWindowVisible(dialog);
  }));
  HWND tab = ChildrenOfClass(dialog, "SysTabControl32").at(0);
  PostMessageA(tab, TCM_SETCURFOCUS, 2, 0);
  const auto captions = [&] {
    std::set<std::string> s;
    for (HWND b : ChildrenOfClass(dialog, "Button")) s.insert(WindowText(b));
    return s;
  };
  // The third page's buttons appear only once it is first shown, so their captions are awaited.
  ASSERT_TRUE(WaitUntil([&] { return captions().count(Ja("チェックしない(&N)")) == 1; }));
  EXPECT_EQ(captions().count(Ja("定期チェック(&V)")), 1u);
  EXPECT_EQ(captions().count("OK"), 1u);
  // Opened with no search text; the window is found by its Japanese title.
  host.Request("search open");
  EXPECT_NE(FindTopWindow(nullptr, Ja("検索結果").c_str(), host.id()), nullptr);
}

}  // namespace
}  // namespace e2e
