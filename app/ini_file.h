// An ini file held in memory: read whole, written whole. Sections, keys and lines that the program does not
// know survive a save unchanged; new keys are appended at the end of their section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace retracer {

class IniFile {
 public:
  // Lines may end with CR LF or LF alone.
  static IniFile Parse(std::string_view text);
  // Lines end with CR LF; a file that nothing was written to comes back byte for byte as it was read.
  std::string Serialize() const;

  // Section and key names are compared without regard to case; the first of duplicate keys counts.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Decimal, or hexadecimal with "0x"; anything else (or a number outside 32 bits) reads as the fallback.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // Any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);  // CR and LF become blanks
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  bool SectionExists(std::string_view section) const;
  void EraseSection(std::string_view section);

 private:
  struct Line {
    std::string key;    // empty for a line that is not "key=value" (comments, blank lines, anything else)
    std::string value;
    std::string raw;    // the line as read, for lines that are not written by us
  };
  struct Section {
    std::string name;
    std::string header;  // the section line as read
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);

  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  std::string original_;        // the text as read, while nothing has been written
  std::string mark_;            // a UTF-8 byte-order mark the file began with
  bool changed_ = false;
};

}  // namespace retracer
