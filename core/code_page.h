// The system's ANSI code page as the text rules need it: which bytes lead a double-byte character, and
// lower-casing that leaves double-byte characters intact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace retracer {

class AnsiCodePage {
 public:
  AnsiCodePage(std::array<bool, 256> leadBytes, std::array<unsigned char, 256> lower);

  static const AnsiCodePage& Cp932();   // Japanese (Shift JIS)
  static const AnsiCodePage& Cp1252();  // Western European

  bool IsLeadByte(unsigned char c) const { return lead_[c]; }

  // Lower-cases single-byte characters; both bytes of a double-byte character are kept as they are.
  std::string Lower(std::string_view s) const;

  // Position of the first occurrence of `needle` that starts on a character boundary of `haystack`,
  // or npos. An empty needle is never found.
  size_t Find(std::string_view haystack, std::string_view needle, size_t from = 0) const;
  bool Contains(std::string_view haystack, std::string_view needle) const {
    return Find(haystack, needle) != std::string_view::npos;
  }

  // The length of a prefix of `s` of at most `maxBytes` bytes that does not end inside a double-byte
  // character.
  size_t CharBoundaryAtOrBefore(std::string_view s, size_t maxBytes) const;

 private:
  std::array<bool, 256> lead_;
  std::array<unsigned char, 256> lower_;
};

// The code page the running system uses for ANSI text. Natively it is 1252 unless a test chooses another.
const AnsiCodePage& SystemCodePage();
void SetSystemCodePage(const AnsiCodePage& page);

}  // namespace retracer
