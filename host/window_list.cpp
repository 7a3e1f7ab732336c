// Whether the host transfers mail, read from the snapshot of the top-level windows.
#include "host/window_list.h"

#include "core/code_page.h"

namespace retracer {

bool IsHostReceiving(const HostWindows& host, WindowList& windows) {
  if (host.FirstToolbar == 0) return false;
  windows.Refresh();
  const uint32_t hostProcess = windows.ProcessOf(host.MainFrame);
  if (hostProcess == 0) return false;
  for (int i = 0; i < windows.Count(); ++i) {
    const TopWindow& w = windows.Item(i);
    if (w.ProcessId == hostProcess && SystemCodePage().Contains(w.Caption, "Socket Notification Sink")) return true;
  }
  return false;
}

}  // namespace retracer
