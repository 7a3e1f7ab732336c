// RETRACER.EXE installed for a test.
#include "tests/e2e/retracer_install.h"

namespace e2e {

Installation::Installation(Hook hook) {
  CopyFileTo(BinDir() + "RETRACER.EXE", exe());
  CopyFileTo(BinDir() + "RETRACER.TXT", folder_ / "RETRACER.TXT");
  if (hook == Hook::Present) CopyFileTo(BinDir() + "OVERHEAR.DLL", folder_ / "OVERHEAR.DLL");
  if (hook == Hook::LacksAnExport) CopyFileTo(BinDir() + "OVERHEAR_MISSING_EXPORT.DLL", folder_ / "OVERHEAR.DLL");
}

HWND MainFormOf(const Process& p, DWORD timeoutMs) {
  HWND form = nullptr;
  WaitUntil([&] { return (form = FindTopWindow("TRetracerForm", "RetracerForm", p.id())) != nullptr; }, timeoutMs);
  return form;
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool WaitShown(HWND form, DWORD timeoutMs) {
  return WaitUntil([&] { return IsWindowVisible(form) && WindowRect(form).top >= 0; }, timeoutMs);
}

bool WaitHidden(HWND form, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindowVisible(form); }, timeoutMs);
}

bool WaitAt(HWND form, int x, int y, DWORD timeoutMs) {
  return WaitUntil(
      [&] {
        const RECT r = WindowRect(form);
        return r.left == x && r.top == y;
      },
      timeoutMs);
}

}  // namespace e2e
