/*
 * Moves a mail's properties between its index entry, the property dialog and the comma-joined
 * value the header rewrite takes, and makes up a Message-Id when a mail has none. The made-up
 * address comes from the sender text: SenderAddress picks the address, which MessageIdAddress
 * keeps if IsDotAtom accepts it or otherwise rebuilds from DotAtomOf pieces.
 */
#include "tools/mail_property.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/code_page.h"
#include "core/date_time.h"
#include "core/text.h"

namespace retracer {
namespace {

bool IsAtext(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

bool IsDotAtomText(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      // A dot never ends s (checked above), so s[i + 1] lies inside it; two dots in a row, as in
      // "a..b", are refused.
      if (s[i + 1] == '.') return false;
    } else if (!IsAtext(s[i])) {
      return false;
    }
  }
  return true;
}

size_t FindChar(std::string_view s, const char* c) { return SystemCodePage().Find(s, c); }

// The sender's address the way the host's own text gives it: between angle brackets when a "<" and a ">"
// follow the first character, else before a comment in parentheses, else the whole text.
std::string_view SenderAddress(std::string_view a) {
  const size_t lt = FindChar(a, "<"), gt = FindChar(a, ">");
  // Neither sign may be the first character: "Ann <a@b>" gives "a@b", while "<a@b>" falls through
  // whole and is rebuilt later as "a@b".
  if (lt != std::string_view::npos && lt >= 1 && gt != std::string_view::npos && gt >= 1) {
    a = a.substr(lt + 1);
    const size_t end = FindChar(a, ">");
    if (end != std::string_view::npos && end >= 1) a = a.substr(0, end);
    return a;
  }
  const size_t open = FindChar(a, "("), close = FindChar(a, ")");
  if (open != std::string_view::npos && open >= 1 && close != std::string_view::npos && close >= 1)
    return Trim(a.substr(0, open));
  return a;
}

// The atext characters of `s` joined by single dots where other characters (double-byte ones included)
// stood.
std::string DotAtomOf(std::string_view s) {
  const AnsiCodePage& page = SystemCodePage();
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // A lead byte and the byte after it are skipped together as a gap, so a trail byte that
    // happens to be atext is never copied.
    if (page.IsLeadByte(static_cast<unsigned char>(c))) {
      ++i;
      gap = true;
    } else if (IsAtext(c)) {
      // No leading dot, and a run of other characters gives one dot: "a b,,c" becomes "a.b.c".
      if (gap && !out.empty()) out += '.';
      out += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

// An address a Message-Id can hold: the sender's address when it is one; else its valid parts, before and
// after the last "@", with a made-up local part or domain where nothing valid is left.
std::string MessageIdAddress(std::string_view sender) {
  const std::string_view found = Trim(SenderAddress(sender));
  if (IsDotAtom(found)) return std::string(found);
  size_t at = std::string_view::npos;
  // The last "@" is kept: for "a@b@c" the local part is built from "a@b", giving "a.b", and the
  // domain from "c".
  for (size_t from = 0;;) {
    const size_t next = SystemCodePage().Find(found, "@", from);
    if (next == std::string_view::npos) break;
    at = next;
    from = next + 1;
  }
  std::string local, domain;
  if (at != std::string_view::npos) {
    local = DotAtomOf(found.substr(0, at));
    domain = DotAtomOf(found.substr(at + 1));
  }
  if (local.empty()) local = "mail";
  if (domain.empty()) domain = "retracer.invalid";
  return local + "@" + domain;
}

}  // namespace

bool IsDotAtom(std::string_view text) {
  const size_t at = text.find('@');
  // Exactly one "@" is allowed, so "a@b@c" and "ab" are refused.
  if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
  return IsDotAtomText(text.substr(0, at)) && IsDotAtomText(text.substr(at + 1));
}

MailProperties PropertiesFromEntry(const TBeckyIdxFormat& entry) {
  MailProperties p;
  // Value10 = 53 gives priority 3 and colour 5.
  if (entry.Value10 > 0) {
    p.Priority = entry.Value10 % 10;
    p.Color = static_cast<uint32_t>(entry.Value10 / 10);
  }
  if (entry.Value11 > 0) {
    p.Reply = entry.Value11 % 10 > 0;
    p.Resent = entry.Value11 / 10 > 0;
  }
  return p;
}

std::string PropertyValue(const MailProperties& v) {
  // With reply set, priority 3, colour 5 and no id, the value is "0,1,3,5,".
  return std::string(v.Resent ? "1" : "0") + "," + (v.Reply ? "1" : "0") + "," + std::to_string(v.Priority) + "," +
         std::to_string(v.Color) + "," + v.MessageId;
}

std::string MadeUpMessageId(const TBeckyIdxFormat& entry, uint16_t random) {
  const CalendarTime t = DecodeDateTime(entry.Date);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%04X", t.year, t.month, t.day, t.hour, t.minute,
                t.second, static_cast<unsigned>(random));
  return "<" + std::string(stamp) + "." + MessageIdAddress(entry.Text1) + ">";
}

int RunPropertyDialog(Prompts& prompts, MailProperties& values) {
  PropertyDialogModel model;
  // A priority of 7 from the index shows as index 4, the last item.
  model.PriorityIndex = values.Priority <= 0 ? -1 : std::min(values.Priority, kPriorityItems) - 1;
  model.Reply = values.Reply;
  model.Resent = values.Resent;
  model.Color = values.Color;
  model.FabricateEnabled = !values.MessageId.empty();
  model.Fabricate = false;
  model.prompts = &prompts;
  if (prompts.RunDialog(model) != kIdOk) return kIdCancel;
  values.Priority = model.PriorityIndex < 0 ? 0 : std::min(model.PriorityIndex, kPriorityItems - 1) + 1;
  values.Reply = model.Reply;
  values.Resent = model.Resent;
  values.Color = model.Color;
  // The made-up id is cleared unless the box was both enabled and checked.
  if (!(model.FabricateEnabled && model.Fabricate)) values.MessageId.clear();
  return kIdOk;
}

}  // namespace retracer
