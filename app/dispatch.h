// What the program does with each report of the hook library: keys become commands on their release, the
// host's window events dock, show, hide or detach the window, and selection changes feed the history.
#pragma once

#include <cstdint>

#include "core/key_code.h"

namespace retracer {

// The reports' first value.
inline constexpr int32_t hnTreeMessage = -1;
inline constexpr int32_t hnListMessage = -2;
inline constexpr int32_t hnKey = -3;
inline constexpr int32_t hnHostEvent = -4;
inline constexpr int32_t hnSearchDone = -5;  // only wakes the search that waits for it
inline constexpr uint32_t kKeyReleased = 0x800000;

class DispatchTarget {
 public:
  virtual ~DispatchTarget() = default;
  virtual void ObserveSelection() = 0;
  virtual void ObserveFolder() = 0;
  virtual void DockToHost() = 0;
  virtual void KeepAboveHost() = 0;
  virtual void ShowMainWindow(bool show) = 0;
  virtual int GetHostState() = 0;
  virtual void DetachFromHost() = 0;
  // Attached to a host: its hooks report. Reports still queued when the program detached come after it.
  virtual bool Attached() = 0;
  // A key command runs only while its button or menu item is enabled (Help always).
  virtual bool CommandAvailable(TKeyCommand command) = 0;
  virtual void RunCommand(TKeyCommand command) = 0;
};

void HandleHookMessage(DispatchTarget& target, int32_t w, uint32_t l);

}  // namespace retracer
