// The stand-in's reading of mailbox text.
#include "hostsim/mail_text.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace hostsim {

namespace {

// ASCII-only lowering: only 'A'..'Z' change, and every other byte, including those above 0x7F,
// passes through as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// A prefix longer than s fails at once, and an empty prefix always matches.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Blanks, CR and LF go from both ends; a string made only of these becomes empty.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Walks the lines of a text: each call gives the next line without its line end, and where it started.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The returned line is a view into the text given to the constructor, so it lives only as long
  // as that text. A last line without LF is still returned, text that ends in LF yields no extra
  // empty line, and empty text yields no line at all.
  bool Next(std::string_view* line, size_t* start) {
    if (pos_ >= text_.size()) return false;
    *start = pos_;
    size_t end = text_.find('\n', pos_);
    size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) end = text_.size();
    size_t contentEnd = end;
    // Only a CR just before the LF (or before the end of the text) is dropped, so "a\r\n" gives
    // "a" while a CR inside the line stays.
    if (contentEnd > pos_ && text_[contentEnd - 1] == '\r') --contentEnd;
    *line = text_.substr(pos_, contentEnd - pos_);
    pos_ = next;
    return true;
  }
  // The offset where the next line starts, just past the line end of the last returned line;
  // MessageHeader takes it as the body offset.
  size_t position() const { return pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// For "junk\r\nFrom: a\r\n\r\nbody\r\nFrom: b\r\n" (32 bytes) the starts are 6 and 23, the
// preamble size is 6, and the spans are {6,17} and {23,9}.
std::vector<MessageSpan> SplitMailbox(std::string_view mailbox, size_t* preambleSize) {
  // Preamble and Body react alike to a "From:" line, while Header only waits for the empty line;
  // this is why a "From:" field inside a header never opens a message.
  enum class State { Preamble, Header, Body } state = State::Preamble;
  std::vector<size_t> starts;
  LineReader lines(mailbox);
  std::string_view line;
  size_t start = 0;
  while (lines.Next(&line, &start)) {
    // Only a line that starts with the colon form counts, so a line such as "From someone" does
    // not start a message.
    const bool fromLine = StartsWithNoCase(line, "from:");
    switch (state) {
      case State::Preamble:
        if (fromLine) {
          starts.push_back(start);
          state = State::Header;
        }
        break;
      case State::Header:
        if (line.empty()) state = State::Body;
        break;
      case State::Body:
        if (fromLine) {
          starts.push_back(start);
          state = State::Header;
        }
        break;
    }
  }
  // A file with no message at all counts wholly as preamble.
  if (preambleSize) *preambleSize = starts.empty() ? mailbox.size() : starts.front();
  std::vector<MessageSpan> spans;
  spans.reserve(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    // Each message runs up to the next start or to the file end, so the spans cover every byte
    // after the preamble, with no gaps and no overlaps.
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : mailbox.size();
    spans.push_back({starts[i], end - starts[i]});
  }
  return spans;
}

MessageHeader::MessageHeader(std::string_view message) {
  LineReader lines(message);
  std::string_view line;
  size_t start = 0;
  // The default for a message with no empty line: the whole message is header, and the body offset
  // equals its size.
  bodyOffset_ = message.size();
  while (lines.Next(&line, &start)) {
    if (line.empty()) {
      bodyOffset_ = lines.position();
      break;
    }
    // A line that starts with a blank continues the previous field: it is appended with its blank
    // but without the line end. A continuation line before the first field is dropped.
    if (IsBlank(line.front())) {
      if (!fields_.empty()) fields_.back().value.append(line);
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // not a field; kept in the file, ignored here
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    fields_.push_back({LowerCopy(name), std::string(value)});
  }
}

// A linear search in which the first matching field wins, so with two Date fields the earlier one
// is read. TrimBlanks also removes the blanks at the end, which the constructor kept.
std::string MessageHeader::Field(std::string_view name) const {
  const std::string wanted = LowerCopy(name);
  for (const Entry& e : fields_)
    if (e.name == wanted) return std::string(TrimBlanks(e.value));
  return {};
}

// True even for a field with an empty value, which Field cannot tell apart from a missing one.
bool MessageHeader::Has(std::string_view name) const {
  const std::string wanted = LowerCopy(name);
  return std::any_of(fields_.begin(), fields_.end(), [&](const Entry& e) { return e.name == wanted; });
}

// The casts to unsigned char keep bytes above 0x7F, which are negative as char, from counting as
// control bytes. For example, "\t a\r\nb " becomes "  a  b " and then "a  b".
std::string CleanFieldText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  size_t b = 0, e = out.size();
  while (b < e && static_cast<unsigned char>(out[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(out[e - 1]) <= 0x20) --e;
  return out.substr(b, e - b);
}

namespace {

// All "<...>" tokens of a value, in order.
std::vector<std::string_view> AngleTokens(std::string_view value) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  // The brackets are part of each token. A '<' with no later '>' ends the search, and a '<' inside
  // a token stays in it, so "<a<b>" is one token.
  while ((pos = value.find('<', pos)) != std::string_view::npos) {
    const size_t end = value.find('>', pos + 1);
    if (end == std::string_view::npos) break;
    out.push_back(value.substr(pos, end - pos + 1));
    pos = end + 1;
  }
  return out;
}

// Runs of blanks, CR and LF separate words, and the check on i > b means that no returned word is
// ever empty.
std::vector<std::string_view> Words(std::string_view value) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (IsBlank(value[i]) || value[i] == '\r' || value[i] == '\n')) ++i;
    const size_t b = i;
    while (i < value.size() && !(IsBlank(value[i]) || value[i] == '\r' || value[i] == '\n')) ++i;
    if (i > b) out.push_back(value.substr(b, i - b));
  }
  return out;
}

}  // namespace

// The brackets are kept: "x <a@b> <c@d>" gives "<a@b>", and "a@b c" gives "a@b".
std::string FirstMessageId(std::string_view value) {
  const auto tokens = AngleTokens(value);
  if (!tokens.empty()) return CleanFieldText(tokens.front());
  const auto words = Words(value);
  return words.empty() ? std::string() : CleanFieldText(words.front());
}

std::string InReplyToId(std::string_view value) {
  const auto tokens = AngleTokens(value);
  if (!tokens.empty()) return CleanFieldText(tokens.front());
  const auto words = Words(value);
  // Free text without brackets such as "your mail of Monday" gives empty, while a lone word such
  // as "a@b" is taken.
  return words.size() == 1 ? CleanFieldText(words.front()) : std::string();
}

// "<a> <b> <c>" gives "<c>", the nearest ancestor when the list runs from oldest to newest.
std::string LastReferenceId(std::string_view value) {
  const auto tokens = AngleTokens(value);
  if (!tokens.empty()) return CleanFieldText(tokens.back());
  const auto words = Words(value);
  return words.empty() ? std::string() : CleanFieldText(words.back());
}

// "  42abc" gives 42, "x1" gives nothing, and "4294967296" gives nothing because it passes 32
// bits.
std::optional<uint32_t> LeadingNumber(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  if (i == value.size() || !IsDigit(value[i])) return std::nullopt;
  uint64_t n = 0;
  for (; i < value.size() && IsDigit(value[i]); ++i) {
    n = n * 10 + static_cast<unsigned>(value[i] - '0');
    // Checking after every digit keeps n below 2^32 before each multiply, so the 64-bit
    // accumulator itself never overflows.
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(n);
}

// Each message waits only for a parent that is found by id and is not itself. The ready set always
// yields the smallest index, so file order holds wherever no wait applies. For ids {a,b,c} with
// parents {c,"",""}, message 0 waits, 1 and 2 are placed, and placing 2 releases 0, giving
// {1,2,0}.
std::vector<size_t> ParentFirstOrder(const std::vector<std::string>& messageIds,
                                     const std::vector<std::string>& parentIds) {
  const size_t n = messageIds.size();
  std::unordered_map<std::string, size_t> byId;
  for (size_t i = 0; i < n; ++i)
    if (!messageIds[i].empty()) byId.emplace(messageIds[i], i);  // the first message with an id owns it
  std::vector<std::vector<size_t>> children(n);
  std::vector<size_t> waiting(n, 0);  // 1 while the parent has not been placed
  for (size_t i = 0; i < n && i < parentIds.size(); ++i) {
    if (parentIds[i].empty()) continue;
    const auto it = byId.find(parentIds[i]);
    // An unknown parent, or a message naming its own id, leaves the message free to be placed at
    // once.
    if (it == byId.end() || it->second == i) continue;
    children[it->second].push_back(i);
    waiting[i] = 1;
  }
  std::set<size_t> ready;
  for (size_t i = 0; i < n; ++i)
    if (!waiting[i]) ready.insert(i);
  std::vector<size_t> order;
  std::vector<bool> placed(n, false);
  order.reserve(n);
  while (order.size() < n) {
    if (ready.empty()) {
      // Only rings are left: release the first unplaced message.
      for (size_t i = 0; i < n; ++i)
        if (!placed[i]) {
          ready.insert(i);
          break;
        }
    }
    // For the ring ids {a,b} with parents {b,a}, both messages wait and ready is empty; 0 is
    // released and placed, which frees 1, giving {0,1}.
    const size_t next = *ready.begin();
    ready.erase(ready.begin());
    // Skips any index that has already been placed, so each index enters the order exactly once.
    if (placed[next]) continue;
    placed[next] = true;
    order.push_back(next);
    for (size_t child : children[next])
      if (!placed[child]) ready.insert(child);
  }
  return order;
}

// Years are counted from March (month 3 becomes 0, January 10), so a leap day falls at the end of
// the year. For 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
// 719468 = 0.
int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  year -= month <= 2;
  // Floor division, so negative years fall into the era before and not toward zero.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: days 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
// day 1, month 1 and year 369 + 1600 + 1 = 1970.
void CivilFromDays(int64_t days, int* year, unsigned* month, unsigned* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*month <= 2));
}

namespace {

// A prefix match on at least three letters, so "Mar" and "March" both give 3; the result is 1..12,
// or 0 when the word is no month.
int MonthFromName(std::string_view word) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m)
    if (StartsWithNoCase(word, kMonths[m])) return m + 1;
  return 0;
}

bool IsDayName(std::string_view word) {
  static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  if (word.size() < 3) return false;
  for (const char* d : kDays)
    if (StartsWithNoCase(word, d)) return true;
  return false;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(c); });
}

// Expects only digits; every caller checks AllDigits and the length first, so the result stays
// small.
int ToInt(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// month must be 1..12, which the callers ensure through MonthFromName; 1900 is no leap year and
// 2000 is one.
bool DaysInMonthOk(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day >= 1 && day <= max;
}

// Minutes east of UTC of a zone word; empty when the word is no zone.
std::optional<int> ZoneMinutes(std::string_view word) {
  // word is never empty because it comes from Words. "+0930" gives 570 and "-0500" gives -300.
  if ((word.front() == '+' || word.front() == '-') && word.size() == 5 && AllDigits(word.substr(1))) {
    const int hh = ToInt(word.substr(1, 2)), mm = ToInt(word.substr(3, 2));
    if (mm >= 60) return std::nullopt;
    const int minutes = hh * 60 + mm;
    return word.front() == '-' ? -minutes : minutes;
  }
  // Named zones must be letters only and match in any case.
  if (!std::all_of(word.begin(), word.end(), [](char c) { return IsAlpha(c); })) return std::nullopt;
  const std::string w = LowerCopy(word);
  struct Named {
    const char* name;
    int hours;
  };
  static const Named kNamed[] = {{"ut", 0},   {"utc", 0},  {"gmt", 0},  {"z", 0},    {"est", -5},
                                 {"edt", -4}, {"cst", -6}, {"cdt", -5}, {"mst", -7}, {"mdt", -6},
                                 {"pst", -8}, {"pdt", -7}, {"jst", 9}};
  for (const Named& n : kNamed)
    if (w == n.name) return n.hours * 60;
  if (w.size() == 1) return 0;  // military zones: RFC 2822 says treat them as unknown (UTC)
  return std::nullopt;
}

}  // namespace

// "1 Jan 1970 09:00:00 +0900" gives 0 days, then 32400 - 540 * 60 = 0. The steps are an optional
// day name, the day and month in either order, a year of 2 to 4 digits, a time, and an optional
// zone.
std::optional<int64_t> ParseMailDate(std::string_view value) {
  // Comments (nested parentheses) and commas are no part of the date.
  std::string text;
  // depth counts nesting; a ')' without a '(' is ignored rather than driving depth below zero.
  int depth = 0;
  for (char c : value) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      text += (c == ',' ? ' ' : c);
    }
  }
  auto words = Words(text);
  size_t i = 0;
  if (i < words.size() && IsDayName(words[i]) && !AllDigits(words[i])) ++i;
  // Day, month and year must still follow; the time is checked separately after them.
  if (i + 3 > words.size()) return std::nullopt;

  int day = 0, month = 0;
  // Both "5 Mar" and "Mar 5" are read; the day has at most two digits.
  if (AllDigits(words[i]) && words[i].size() <= 2 && (month = MonthFromName(words[i + 1])) != 0) {
    day = ToInt(words[i]);
  } else if ((month = MonthFromName(words[i])) != 0 && AllDigits(words[i + 1]) && words[i + 1].size() <= 2) {
    day = ToInt(words[i + 1]);
  } else {
    return std::nullopt;
  }
  i += 2;
  if (!AllDigits(words[i]) || words[i].size() < 2 || words[i].size() > 4) return std::nullopt;
  int year = ToInt(words[i]);
  // "99" gives 1999, "49" gives 2049, and the three-digit "099" gives 1999.
  if (words[i].size() == 2) year += year < 50 ? 2000 : 1900;
  else if (words[i].size() == 3) year += 1900;
  ++i;
  // Years before 1601 and impossible dates such as 29 Feb 1900 are rejected.
  if (year < 1601 || !DaysInMonthOk(year, month, day)) return std::nullopt;

  if (i >= words.size()) return std::nullopt;
  int hh = 0, mm = 0, ss = 0;
  {
    std::string_view t = words[i++];
    const size_t c1 = t.find(':');
    if (c1 == std::string_view::npos) return std::nullopt;
    const size_t c2 = t.find(':', c1 + 1);
    const std::string_view h = t.substr(0, c1);
    // The minutes need exactly two digits, the seconds are optional, and "9:05" reads as 9:05:00.
    const std::string_view m = t.substr(c1 + 1, (c2 == std::string_view::npos ? t.size() : c2) - c1 - 1);
    const std::string_view s = c2 == std::string_view::npos ? std::string_view("0") : t.substr(c2 + 1);
    if (!AllDigits(h) || !AllDigits(m) || !AllDigits(s) || h.size() > 2 || m.size() != 2 || s.size() > 2)
      return std::nullopt;
    hh = ToInt(h);
    mm = ToInt(m);
    ss = ToInt(s);
    if (hh > 23 || mm > 59 || ss > 60) return std::nullopt;
    if (ss == 60) ss = 59;  // a leap second is shown as the second before it
  }
  int zone = 0;
  // A zone word that is not recognised counts the same as no zone: UTC.
  if (i < words.size()) {
    if (auto z = ZoneMinutes(words[i])) zone = *z;
  }
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return days * 86400 + hh * 3600 + mm * 60 + ss - static_cast<int64_t>(zone) * 60;
}

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (IsDigit(c)) return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Each character adds 6 bits, and a byte is emitted whenever 8 or more are waiting. Since fewer
// than 8 bits remain after each byte, high bits that shift out of buffer never matter. For "TW":
// 19 << 6 | 22 = 1238, and 12 - 8 = 4 bits remain, so the output is 1238 >> 4 = 77.
std::string DecodeBase64(std::string_view in) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : in) {
    const int v = Base64Value(c);
    if (v < 0) continue;  // padding and stray bytes
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// '_' stands for a blank, and "=XY" with two hex digits is one byte; an '=' without two hex digits
// after it is kept as it is.
std::string DecodeQ(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '_') {
      out += ' ';
    } else if (in[i] == '=' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

// One encoded word at `pos` (which holds "=?"): its end and decoded text, or nothing when it is none.
std::optional<std::string> EncodedWordAt(std::string_view s, size_t pos, size_t* end, const CharsetConverter& convert) {
  // pos holds "=?", and q1 ends the charset. The letter after it is the encoding and must be
  // followed by '?', and the payload runs to the next "?=". Blanks in the charset or in the
  // payload mean that this is no encoded word.
  const size_t q1 = s.find('?', pos + 2);
  if (q1 == std::string_view::npos) return std::nullopt;
  if (q1 + 2 >= s.size() || s[q1 + 2] != '?') return std::nullopt;
  const char encoding = Lower(s[q1 + 1]);
  if (encoding != 'b' && encoding != 'q') return std::nullopt;
  const size_t close = s.find("?=", q1 + 3);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view charset = s.substr(pos + 2, q1 - pos - 2);
  if (charset.empty() || charset.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  charset = charset.substr(0, charset.find('*'));  // RFC 2231 language suffix
  const std::string_view payload = s.substr(q1 + 3, close - q1 - 3);
  if (payload.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  const std::string bytes = encoding == 'b' ? DecodeBase64(payload) : DecodeQ(payload);
  // Without a converter, or for a charset the converter does not know, the result is empty, and
  // the caller then copies the raw text.
  auto text = convert ? convert(LowerCopy(charset), bytes) : std::nullopt;
  if (!text) return std::nullopt;
  *end = close + 2;
  return text;
}

}  // namespace

// Blanks are held in gap and not written at once. They are dropped only when they lie between two
// decoded words, so "=?x?Q?a?= =?x?Q?b?=" gives "ab" while "re: =?x?Q?a?=" keeps its blank. An
// "=?" that does not decode goes out byte by byte as plain text.
std::string DecodeEncodedWords(std::string_view value, const CharsetConverter& convert) {
  std::string out, gap;
  bool lastEncoded = false;
  size_t i = 0;
  while (i < value.size()) {
    if (value.compare(i, 2, "=?") == 0) {
      size_t end = 0;
      if (auto text = EncodedWordAt(value, i, &end, convert)) {
        if (!lastEncoded) out += gap;
        gap.clear();
        out += *text;
        lastEncoded = true;
        i = end;
        continue;
      }
    }
    if (IsBlank(value[i])) {
      gap += value[i++];
      continue;
    }
    out += gap;
    gap.clear();
    lastEncoded = false;
    out += value[i++];
  }
  out += gap;
  return out;
}

// Escape sequences switch between ASCII, two-byte kanji and one-byte kana. Each kanji pair is
// mapped with arithmetic, so 0x30 0x21 gives s1 = 0x31 / 2 + 0x70 = 0x88 and, c being even, s2 =
// 0x21 + 0x7E = 0x9F.
std::string Iso2022JpToShiftJis(std::string_view jis) {
  enum class Mode { Ascii, Kanji, Kana } mode = Mode::Ascii;
  std::string out;
  for (size_t i = 0; i < jis.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(jis[i]);
    if (c == 0x1B && i + 2 < jis.size()) {
      const char a = jis[i + 1], b = jis[i + 2];
      if (a == '$' && (b == 'B' || b == '@')) {
        mode = Mode::Kanji;
        i += 2;
        continue;
      }
      if (a == '(' && (b == 'B' || b == 'J')) {
        mode = Mode::Ascii;
        i += 2;
        continue;
      }
      if (a == '(' && b == 'I') {
        mode = Mode::Kana;
        i += 2;
        continue;
      }
    }
    // A line end always returns to ASCII, so a missing switch-back escape cannot spread into the
    // next line.
    if (c == '\r' || c == '\n') mode = Mode::Ascii;
    if (mode == Mode::Kanji && c >= 0x21 && c <= 0x7E && i + 1 < jis.size()) {
      const unsigned char c2 = static_cast<unsigned char>(jis[i + 1]);
      if (c2 >= 0x21 && c2 <= 0x7E) {
        unsigned s1 = (c + 1) / 2 + 0x70;
        if (s1 >= 0xA0) s1 += 0x40;
        unsigned s2;
        if (c & 1) {
          s2 = c2 + 0x1F;
          if (s2 >= 0x7F) ++s2;
        } else {
          s2 = c2 + 0x7E;
        }
        out += static_cast<char>(s1);
        out += static_cast<char>(s2);
        ++i;
        continue;
      }
    }
    // Kana bytes 0x21..0x5F become the one-byte range 0xA1..0xDF.
    if (mode == Mode::Kana && c >= 0x21 && c <= 0x5F) {
      out += static_cast<char>(c + 0x80);
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace hostsim
