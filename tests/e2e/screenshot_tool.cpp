// SCREENSHOT.EXE: waits until given windows show, then saves the screen as a BMP (for scripts/demo).
//
//   SCREENSHOT.EXE <out.bmp> [/wait <class>]... [/docked <class>] [/timeout <ms>]
//
// <out.bmp> "-" only waits.
// /wait    a visible top-level window of this class must exist
// /docked  a visible top-level window of this class should lie on the screen; waited for as long as the
//          timeout allows, and only reported when it does not happen (the picture is taken all the same)
// Exit code 0 when the picture was saved, 1 when a /wait window did not show, 2 when saving failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

HWND VisibleTopWindow(const std::string& className) {
  for (HWND h = FindWindowA(className.c_str(), nullptr); h; h = FindWindowExA(nullptr, h, className.c_str(), nullptr))
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

bool OnScreen(HWND h) {
  RECT r, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, both;
  return h && GetWindowRect(h, &r) && IntersectRect(&both, &r, &screen);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: SCREENSHOT.EXE <out.bmp> [/wait <class>]... [/docked <class>] [/timeout <ms>]\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<std::string> wait;
  std::string docked;
  DWORD timeout = 60000;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "/wait") wait.push_back(argv[i + 1]);
    else if (option == "/docked") docked = argv[i + 1];
    else if (option == "/timeout") timeout = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  const DWORD start = GetTickCount();
  for (const std::string& c : wait) {
    const DWORD used = GetTickCount() - start;
    if (!e2e::WaitUntil([&] { return VisibleTopWindow(c) != nullptr; }, used < timeout ? timeout - used : 0, 100)) {
      std::fprintf(stderr, "no visible window of class %s\n", c.c_str());
      return 1;
    }
  }
  if (!docked.empty()) {
    const DWORD used = GetTickCount() - start;
    if (!e2e::WaitUntil([&] { return OnScreen(VisibleTopWindow(docked)); }, used < timeout ? timeout - used : 0, 100))
      std::fprintf(stderr, "the window of class %s is not on the screen\n", docked.c_str());
  }
  if (out == "-") return 0;
  // Let the windows finish painting.
  e2e::WaitUntil([] { return false; }, 1000, 100);
  if (!e2e::SaveScreenshot(out)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 2;
  }
  return 0;
}
