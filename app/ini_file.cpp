// In-memory ini file.
#include "app/ini_file.h"

#include "core/text.h"

namespace retracer {

// A trimmed line that starts with '[' and holds a ']' opens a section named by the trimmed text up
// to the first ']': " [ Main ] x" gives the name "Main" and keeps the whole raw line as its
// header. "[]" opens a section with an empty name. Lines before the first header go to the
// preamble.
IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Kept with the byte-order mark and the original line ends, so an unchanged file is written back
  // exactly.
  ini.original_ = std::string(text);
  // An editor that saved the file as UTF-8 put a byte-order mark before its first line: it is no part of the
  // first section's header, and it goes back to the file ahead of everything else.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    ini.mark_ = std::string(kUtf8Mark);
    text.remove_prefix(kUtf8Mark.size());
  }
  std::vector<Line>* target = &ini.preamble_;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A final line without LF runs to the end of the text; a text that ends in LF gives no extra
    // empty line, and an empty text gives no lines.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    // Only one CR before the LF is dropped, so CR LF and LF endings both parse.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = next;

    const std::string_view t = Trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
      Section s;
      s.name = std::string(Trim(t.substr(1, t.find(']') - 1)));
      s.header = std::string(raw);
      ini.sections_.push_back(std::move(s));
      target = &ini.sections_.back().lines;
      continue;
    }
    Line line;
    line.raw = std::string(raw);
    const size_t eq = t.find('=');
    // A key line needs '=' after at least one character and must not start with ';': "a = b "
    // gives key "a" and value "b", while "=x" and "; a=b" keep an empty key and survive only as
    // raw text.
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos && eq > 0) {
      line.key = std::string(TrimRight(t.substr(0, eq)));
      line.value = std::string(Trim(t.substr(eq + 1)));
    }
    target->push_back(std::move(line));
  }
  return ini;
}

std::string IniFile::Serialize() const {
  // Any write, even of a value equal to the one read, sets changed_; the file is then rebuilt with
  // CR LF endings throughout.
  if (!changed_) return original_;
  std::string out = mark_;
  auto emit = [&out](const Line& line) {
    // Lines written by us have an empty raw and are rebuilt from key and value; blank lines have
    // both empty and come out as an empty line.
    if (line.raw.empty() && !line.key.empty()) {
      out += line.key;
      out += '=';
      out += line.value;
    } else {
      out += line.raw;
    }
    out += "\r\n";
  };
  for (const Line& line : preamble_) emit(line);
  for (const Section& s : sections_) {
    // Sections created by WriteString have no header as read, so one is built from the name.
    out += s.header.empty() ? "[" + s.name + "]" : s.header;
    out += "\r\n";
    for (const Line& line : s.lines) emit(line);
  }
  return out;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (EqualsIgnoreAsciiCase(s.name, name)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // Reuses the const search; the const_cast is sound because it is reached only through a
  // non-const object.
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const Line& line : s->lines)
    if (!line.key.empty() && EqualsIgnoreAsciiCase(line.key, key)) return line.value;
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::optional<std::string> v = Read(section, key);
  return v ? std::move(*v) : std::string(fallback);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  const std::optional<std::string> v = Read(section, key);
  if (!v) return fallback;
  const std::optional<int64_t> n = ParseIntegerOrHex(*v);
  // A number outside 32 bits falls back: "0x80000000" is 2147483648, above INT32_MAX.
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return fallback;
  return static_cast<int32_t>(*n);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // "2" reads true and "0" false; text that is no number, such as "yes", gives the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view rawValue) {
  // A line break inside a value would split it into lines of their own and damage the file.
  std::string value(rawValue);
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  // Set before the search, so a write that changes nothing still makes Serialize rebuild the file.
  changed_ = true;
  Section* s = FindSection(section);
  if (!s) {
    // New sections go after all existing ones, with an empty header.
    sections_.push_back(Section{std::string(section), {}, {}});
    s = &sections_.back();
  }
  for (Line& line : s->lines) {
    if (!line.key.empty() && EqualsIgnoreAsciiCase(line.key, key)) {
      // An equal value keeps its raw line, and so its original spacing and case.
      if (line.value != value) {
        line.value = value;
        line.raw.clear();
      }
      return;
    }
  }
  // Before the blank lines that close the section, so that they keep separating it from the next one.
  auto at = s->lines.end();
  while (at != s->lines.begin() && std::prev(at)->key.empty() && Trim(std::prev(at)->raw).empty()) --at;
  // Example: lines "a=1", "", "" get the new key after "a=1" and before both blanks; a key line
  // written by us has a non-empty key, so the backward scan stops at it.
  s->lines.insert(at, Line{std::string(key), std::move(value), {}});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  // Any 64-bit value is written, but ReadInteger reads one beyond 32 bits as its fallback.
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

void IniFile::EraseSection(std::string_view section) {
  // A missing section leaves changed_ alone, so the file still comes back unchanged.
  if (!SectionExists(section)) return;
  changed_ = true;
  // Removes every section whose name matches without regard to case, not only the first that
  // FindSection finds.
  std::erase_if(sections_, [&](const Section& s) { return EqualsIgnoreAsciiCase(s.name, section); });
}

}  // namespace retracer
