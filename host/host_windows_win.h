// Finding the host's windows, the snapshot of all top-level windows, and whether the host transfers mail.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/host_windows.h"

namespace retracer {

inline HWND Hwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
inline WindowHandle Handle(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// Sets MainFrame and walks all its descendants; members of an earlier incomplete walk are kept.
void FindHostWindows(HostWindows& host);

struct WindowEntry {
  HWND Handle = nullptr;
  std::string Caption;
  DWORD ThreadId = 0;
  bool Visible = false;
  bool Enabled = false;
  bool Iconic = false;
  RECT Bounds{};
};

// A snapshot of the top-level windows in the order the system enumerates them.
class TWindowList {
 public:
  TWindowList() { Refresh(); }
  void Refresh();
  int Count() const { return static_cast<int>(entries_.size()); }
  WindowEntry Item(int i) const { return entries_.at(static_cast<size_t>(i)); }

 private:
  std::vector<WindowEntry> entries_;
};

// True while a window of the host's process has a caption containing "Socket Notification Sink".
bool IsHostReceiving(const HostWindows& host, TWindowList& windows);

}  // namespace retracer
