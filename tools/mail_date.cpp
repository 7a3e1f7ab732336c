#include "tools/mail_date.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/text.h"

namespace retracer {
namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Token {
  enum Kind { kWord, kNumber, kPunct, kOther } kind;
  std::string text;
  bool spaceBefore;  // blanks or a comment stand between it and the token before
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits the text into words, numbers and the separators a date uses. Comments (nested parentheses, with
// backslash escapes) count as blanks. `balanced` is false when a comment is not closed.
std::vector<Token> Tokenize(std::string_view text, bool& balanced) {
  std::vector<Token> tokens;
  bool space = false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (depth > 0) {
      if (c == '\\') {
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
      continue;
    }
    if (c == '(') {
      depth = 1;
      space = true;
      continue;
    }
    if (IsBlank(c)) {
      space = true;
      continue;
    }
    Token t{Token::kOther, std::string(1, c), space};
    if (IsLetter(c)) {
      t.kind = Token::kWord;
      while (i + 1 < text.size() && IsLetter(text[i + 1])) t.text += text[++i];
    } else if (IsDigit(c)) {
      t.kind = Token::kNumber;
      while (i + 1 < text.size() && IsDigit(text[i + 1])) t.text += text[++i];
    } else if (c == ',' || c == ':' || c == '+' || c == '-') {
      t.kind = Token::kPunct;
    }
    tokens.push_back(std::move(t));
    space = false;
  }
  balanced = depth == 0;
  return tokens;
}

int NameIndex(std::string_view word, const char* const* names, int count, bool strict) {
  if (word.size() < 3 || (strict && word.size() != 3)) return -1;
  for (int i = 0; i < count; ++i)
    if (EqualsIgnoreAsciiCase(word.substr(0, 3), names[i])) return i;
  return -1;
}

// Zone names of the older form, in minutes east of UTC; a single military letter is a zone nobody can rely
// on, read as unknown.
std::optional<std::optional<int>> NamedZone(std::string_view word) {
  struct Named {
    const char* name;
    int hours;
  };
  static constexpr Named kNamed[] = {{"UT", 0},  {"GMT", 0}, {"EST", -5}, {"EDT", -4}, {"CST", -6},
                                     {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const Named& n : kNamed)
    if (EqualsIgnoreAsciiCase(word, n.name)) return std::optional<int>(n.hours * 60);
  if (word.size() == 1 && word[0] != 'J' && word[0] != 'j') return std::optional<int>();
  return std::nullopt;
}

int Number(const Token& t) {
  int n = 0;
  for (char c : t.text) n = n * 10 + (c - '0');
  return n;
}

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, bool strict) : t_(tokens), strict_(strict) {}

  // Walks the tokens; the first fault found is the result. In lenient mode only what makes the text
  // unreadable counts.
  MailDateProblem Run(MailDateReading& r) {
    int weekday = -1;
    if (Is(Token::kWord)) {
      weekday = NameIndex(t_[i_].text, kDayNames, 7, strict_);
      if (weekday < 0) return MailDateProblem::kBadForm;
      ++i_;
      if (IsPunct(',')) {
        ++i_;
      } else if (strict_) {
        return MailDateProblem::kBadForm;
      }
    } else if (!strict_ && IsPunct(',')) {
      ++i_;
    }
    // Day, month, year, each after a blank.
    if (!Is(Token::kNumber) || Digits() > 2) return MailDateProblem::kBadForm;
    r.day = Number(t_[i_++]);
    if (!Is(Token::kWord) || (strict_ && !t_[i_].spaceBefore)) return MailDateProblem::kBadForm;
    r.month = NameIndex(t_[i_].text, kMonthNames, 12, strict_) + 1;
    if (r.month == 0) return MailDateProblem::kBadForm;
    ++i_;
    if (!Is(Token::kNumber) || (strict_ && !t_[i_].spaceBefore) || Digits() < 2) return MailDateProblem::kBadForm;
    if (Digits() > 9) return MailDateProblem::kOutOfRange;
    const size_t yearDigits = Digits();
    r.year = Number(t_[i_++]);
    if (yearDigits == 2) r.year += r.year < 50 ? 2000 : 1900;
    if (yearDigits == 3) r.year += 1900;
    datePart_ = true;
    if (!strict_ && IsPunct(',')) ++i_;
    // The time: hour and minute, seconds optional, two digits each.
    if (!Is(Token::kNumber) || (strict_ && !t_[i_].spaceBefore) || !TimeDigits()) return MailDateProblem::kBadForm;
    r.hour = Number(t_[i_++]);
    if (!IsPunct(':')) return MailDateProblem::kBadForm;
    ++i_;
    if (!Is(Token::kNumber) || !TimeDigits()) return MailDateProblem::kBadForm;
    r.minute = Number(t_[i_++]);
    r.second = 0;
    if (IsPunct(':')) {
      ++i_;
      if (!Is(Token::kNumber) || !TimeDigits()) return MailDateProblem::kBadForm;
      r.second = Number(t_[i_++]);
    }
    // The zone: a sign and four digits after a blank, or a name of the older form.
    r.zoneKnown = false;
    r.zoneMinutes = 0;
    bool zoneGiven = false;
    int zoneHours = 0, zoneMins = 0;
    if (IsPunct('+') || IsPunct('-')) {
      const bool east = t_[i_].text == "+";
      if (strict_ && !t_[i_].spaceBefore) return MailDateProblem::kBadForm;
      ++i_;
      if (!Is(Token::kNumber) || Digits() != 4 || t_[i_].spaceBefore) return MailDateProblem::kBadForm;
      const int hhmm = Number(t_[i_++]);
      zoneHours = hhmm / 100;
      zoneMins = hhmm % 100;
      zoneGiven = true;
      r.zoneKnown = true;
      r.zoneMinutes = (east ? 1 : -1) * (zoneHours * 60 + zoneMins);
    } else if (Is(Token::kWord)) {
      const auto named = NamedZone(t_[i_].text);
      if (!named) return MailDateProblem::kBadForm;
      ++i_;
      zoneGiven = true;
      r.zoneKnown = named->has_value();
      r.zoneMinutes = named->value_or(0);
    }
    if (i_ != t_.size()) return MailDateProblem::kBadForm;

    if (r.year < 1900 || r.year > 9999 || r.day < 1 || r.day > DaysInMonth(r.year, r.month) || r.hour > 23 ||
        r.minute > 59 || r.second > 60 || zoneMins > 59 || zoneHours > 99)
      return MailDateProblem::kOutOfRange;
    // From here the text can be read.
    r.understood = true;
    if (!zoneGiven) return MailDateProblem::kNoZone;
    if (weekday >= 0 && weekday != DayOfWeek(r.year, r.month, r.day)) return MailDateProblem::kWrongWeekday;
    return MailDateProblem::kNone;
  }

 private:
  bool Is(Token::Kind kind) const { return i_ < t_.size() && t_[i_].kind == kind; }
  bool IsPunct(char c) const { return Is(Token::kPunct) && t_[i_].text[0] == c; }
  size_t Digits() const { return t_[i_].text.size(); }
  bool TimeDigits() const { return strict_ ? Digits() == 2 : Digits() <= 2; }

  const std::vector<Token>& t_;
  const bool strict_;
  size_t i_ = 0;

 public:
  bool datePart_ = false;  // a day, a month and a year were found
};

}  // namespace

MailDateReading ReadMailDate(std::string_view text) {
  MailDateReading reading;
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    reading.problem = MailDateProblem::kLineBreak;
    return reading;
  }
  bool balanced = true;
  const std::vector<Token> tokens = Tokenize(text, balanced);
  MailDateReading strict;
  MailDateProblem problem = Parser(tokens, true).Run(strict);
  if (problem == MailDateProblem::kNone && !balanced) problem = MailDateProblem::kBadForm;
  if (problem == MailDateProblem::kNone || strict.understood) {
    strict.problem = problem;
    return strict;
  }
  // A reader refuses it: can it be made out at all, and as which date?
  MailDateReading lenient;
  Parser loose(tokens, false);
  loose.Run(lenient);
  if (!lenient.understood) {
    reading.problem = problem == MailDateProblem::kBadForm && !loose.datePart_ ? MailDateProblem::kNotADate : problem;
    return reading;
  }
  lenient.problem = problem;
  return lenient;
}

std::string FormatMailDate(const MailDateReading& r) {
  if (!r.understood) return {};
  const int zone = r.zoneKnown ? r.zoneMinutes : 0;
  const int magnitude = zone < 0 ? -zone : zone;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDayNames[DayOfWeek(r.year, r.month, r.day)], r.day, kMonthNames[r.month - 1], r.year, r.hour,
                r.minute, r.second, (zone < 0 || !r.zoneKnown) ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

}  // namespace retracer
