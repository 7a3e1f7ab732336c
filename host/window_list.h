// The snapshot of all top-level windows, and what the program reads from it: whether the host transfers mail.
// The real list asks the window manager; tests use a list in memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/window_handle.h"
#include "host/host_windows.h"

namespace retracer {

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One top-level window as the snapshot saw it.
struct TopWindow {
  WindowHandle Handle = 0;
  std::string Caption;  // at most 255 bytes
  uint32_t ThreadId = 0;
  uint32_t ProcessId = 0;
  bool Visible = false;
  bool Enabled = false;
  bool Iconic = false;
  ScreenRect Bounds;
};

class WindowList {
 public:
  virtual ~WindowList() = default;
  // Takes a new snapshot, in the order the system enumerates the windows.
  virtual void Refresh() = 0;
  virtual int Count() const = 0;
  virtual const TopWindow& Item(int i) const = 0;
  // The process of any window, also one that is not top-level; 0 when it is not a window.
  virtual uint32_t ProcessOf(WindowHandle window) const = 0;
};

// True while a top-level window of the host's process has a caption containing "Socket Notification Sink"
// (the host transfers mail). False before the host's windows are known. Takes a new snapshot.
bool IsHostReceiving(const HostWindows& host, WindowList& windows);

}  // namespace retracer
