// The main window beside the host: attaching to the host (finding its windows, joining its input, installing
// the hooks) and detaching, the host's state, docking beside its toolbar or header button, staying above it
// without ever keeping the focus, and the host's main window driven for the commands.
#pragma once

#include <windows.h>

#include "app/hook_library.h"
#include "app/settings.h"
#include "host/host_windows.h"

namespace retracer {

class HostLink {
 public:
  HostLink(HostWindows& host, HookLibrary& hook) : host_(host), hook_(hook) {}
  void SetForm(HWND form) { form_ = form; }

  // The first steps of the attach: the host's windows found and complete, the host ready for input and its
  // input joined to ours, the hooks installed. False when that did not happen (the host is not running, is
  // starting or busy): the next tick tries again.
  bool Connect(const TRetracerSettings& settings);
  // The hooks removed and the host's handles forgotten.
  void Disconnect();

  // -1 the host's main window is gone (or was never found); 0 it is minimised or hidden, or its mail list is
  // not visible; 1 it shows.
  int GetHostState() const;
  // The host's main window handle is set but is no window any more.
  bool HostGone() const;
  // Beside the host's first toolbar (position 1) or its "MAILINFO" button (2); nothing for 0 (free).
  void DockToHost(int position) const;
  // Raised above the host while the host, its search window or this window is in front.
  void KeepAboveHost() const;
  void ReturnFocusToHost() const;
  // This window was activated: the keyboard goes straight back to the host.
  void HandActivationToHost() const;

  // This window shown (beside the host, raised above it) or hidden.
  void ShowForm(bool show) const;
  void RaiseToTop() const;
  // Out of the topmost band, should it be there.
  void StayOutOfTopmostBand() const;
  void SetLeftTop(int left, int top) const;

  // The host's main window and MDI window as the commands drive them.
  void EnableMdiWindow(bool enable) const;
  void BringHostToForeground() const;
  void SendHostCommand(int command) const;

 private:
  HostWindows& host_;
  HookLibrary& hook_;
  HWND form_ = nullptr;
};

}  // namespace retracer
