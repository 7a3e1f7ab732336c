// RETRACER.EXE as the tests install and start it: copied with its hook library into a fresh folder, so that
// its settings file is its own.
#pragma once

#include <windows.h>

#include <string>

#include "tests/e2e/harness.h"

namespace e2e {

class Installation {
 public:
  enum class Hook { Present, Missing, LacksAnExport };

  explicit Installation(Hook hook = Hook::Present);
  std::string exe() const { return folder_ / "RETRACER.EXE"; }
  std::string ini() const { return folder_ / "RETRACER.ini"; }
  const std::string& folder() const { return folder_.path(); }
  Process Start(const std::string& arguments = "") const { return Process(exe(), arguments); }

 private:
  TempFolder folder_;
};

// The main window of a running Retracer, waited for; null when it did not appear.
HWND MainFormOf(const Process& p, DWORD timeoutMs = 10000);
RECT WindowRect(HWND hwnd);

// Waits until Retracer's window shows on the screen (it has attached to the host and docked).
bool WaitShown(HWND form, DWORD timeoutMs = 5000);
// Waits until it is hidden.
bool WaitHidden(HWND form, DWORD timeoutMs = 5000);
// Waits until its top-left corner is at `x`, `y`.
bool WaitAt(HWND form, int x, int y, DWORD timeoutMs = 5000);

}  // namespace e2e
