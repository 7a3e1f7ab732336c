// Lead-byte and lower-case tables of the two code pages we know natively.
#include "core/code_page.h"

namespace retracer {
namespace {

// Lowers only 'A' to 'Z', adding 32 ('Q', 0x51, becomes 'q', 0x71); every other byte maps to
// itself.
std::array<unsigned char, 256> AsciiLower() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}

const AnsiCodePage* g_system = nullptr;

}  // namespace

AnsiCodePage::AnsiCodePage(std::array<bool, 256> leadBytes, std::array<unsigned char, 256> lower)
    : lead_(leadBytes), lower_(lower) {}

const AnsiCodePage& AnsiCodePage::Cp932() {
  static const AnsiCodePage page = [] {
    std::array<bool, 256> lead{};
    // In code page 932 a byte from 0x81 to 0x9F or from 0xE0 to 0xFC starts a two-byte character.
    for (int i = 0x81; i <= 0x9F; ++i) lead[i] = true;
    for (int i = 0xE0; i <= 0xFC; ++i) lead[i] = true;
    return AnsiCodePage(lead, AsciiLower());
  }();
  return page;
}

const AnsiCodePage& AnsiCodePage::Cp1252() {
  static const AnsiCodePage page = [] {
    std::array<unsigned char, 256> lower = AsciiLower();
    // The upper-case range 0xC0 to 0xDE maps 0x20 higher; 0xD7 is skipped and keeps its own value.
    for (int i = 0xC0; i <= 0xDE; ++i)
      if (i != 0xD7) lower[i] = static_cast<unsigned char>(i + 0x20);
    lower[0x8A] = 0x9A;  // S caron
    lower[0x8C] = 0x9C;  // OE
    lower[0x8E] = 0x9E;  // Z caron
    lower[0x9F] = 0xFF;  // Y diaeresis
    // No lead bytes, so every byte counts as one character.
    return AnsiCodePage(std::array<bool, 256>{}, lower);
  }();
  return page;
}

std::string AnsiCodePage::Lower(std::string_view s) const {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    // A lead byte and its trail byte are both left as they are, so a trail byte in the 'A' to 'Z'
    // range is never lowered.
    if (lead_[c]) {
      ++i;  // the trail byte stays as it is
      continue;
    }
    out[i] = static_cast<char>(lower_[c]);
  }
  return out;
}

size_t AnsiCodePage::Find(std::string_view haystack, std::string_view needle, size_t from) const {
  // An empty needle, or one longer than the haystack, is never found.
  if (needle.empty() || needle.size() > haystack.size()) return std::string_view::npos;
  // The scan steps by whole characters from the start, even before `from`, so a match can never
  // begin on a trail byte.
  for (size_t i = 0; i + needle.size() <= haystack.size();) {
    if (i >= from && haystack.compare(i, needle.size(), needle) == 0) return i;
    i += lead_[static_cast<unsigned char>(haystack[i])] ? 2 : 1;
  }
  return std::string_view::npos;
}

size_t AnsiCodePage::CharBoundaryAtOrBefore(std::string_view s, size_t maxBytes) const {
  size_t i = 0;
  while (i < s.size()) {
    const size_t width = lead_[static_cast<unsigned char>(s[i])] ? 2 : 1;
    // With maxBytes 3 on "a", a two-byte character, then "b": i goes 0, 1, 3, and "b" would end at
    // 4 > 3, so the result is 3.
    if (i + width > maxBytes) break;
    i += width;
  }
  // A lead byte at the end with no trail byte can push i past the end; the result is capped at
  // s.size().
  return i < s.size() ? i : s.size();
}

// Until SetSystemCodePage is called, code page 1252 is used.
const AnsiCodePage& SystemCodePage() { return g_system ? *g_system : AnsiCodePage::Cp1252(); }

// Only the pointer is kept, so `page` must outlive every later call; the Cp932 and Cp1252 statics
// do.
void SetSystemCodePage(const AnsiCodePage& page) { g_system = &page; }

}  // namespace retracer
