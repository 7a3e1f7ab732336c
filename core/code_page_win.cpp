// The ANSI code page of the running Windows system, taken from the system itself.
#include <windows.h>

#include "core/code_page.h"
#include "core/code_page_win.h"

namespace retracer {

const AnsiCodePage& InstallSystemCodePage() {
  static const AnsiCodePage page = [] {
    std::array<bool, 256> lead{};
    std::array<unsigned char, 256> lower{};
    for (int i = 0; i < 256; ++i) {
      lead[i] = IsDBCSLeadByte(static_cast<BYTE>(i)) != 0;
      char c[2] = {static_cast<char>(i), 0};
      if (!lead[i] && i != 0) CharLowerBuffA(c, 1);
      lower[i] = static_cast<unsigned char>(c[0]);
    }
    return AnsiCodePage(lead, lower);
  }();
  SetSystemCodePage(page);
  return page;
}

}  // namespace retracer
