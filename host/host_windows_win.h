// Finding the host's windows, and the snapshot of all top-level windows from the window manager.
#pragma once

#include <windows.h>

#include <vector>

#include "host/host_windows.h"
#include "host/window_list.h"

namespace retracer {

// Sets MainFrame and walks all its descendants; members of an earlier incomplete walk are kept.
void FindHostWindows(HostWindows& host);

// The top-level windows in the order the system enumerates them (EnumWindows).
class TWindowList final : public WindowList {
 public:
  TWindowList() { Refresh(); }
  void Refresh() override;
  int Count() const override { return static_cast<int>(entries_.size()); }
  const TopWindow& Item(int i) const override { return entries_.at(static_cast<size_t>(i)); }
  uint32_t ProcessOf(WindowHandle window) const override;

 private:
  std::vector<TopWindow> entries_;
};

// True while the host shows a modal dialog or message box: its main window is disabled then, and a user
// can give it no command. Every command that drives the host waits for this to end or refuses.
bool IsHostModal(const HostWindows& host);

}  // namespace retracer
