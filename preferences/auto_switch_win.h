// The host's Preferences dialog driven through its windows, for the daily Every/Never switch.
#pragma once

#include <windows.h>

#include <functional>

#include "host/host_windows.h"
#include "host/window_list.h"
#include "preferences/auto_switch.h"

namespace retracer {

class WindowsHostPreferences final : public HostPreferencesPort {
 public:
  // `processMessages` lets the program's message queue run once.
  WindowsHostPreferences(const HostWindows& host, WindowList& windows, std::function<void()> processMessages)
      : host_(host), windows_(windows), processMessages_(std::move(processMessages)) {}

  bool IsHostReceiving() override;
  bool MdiEnabled() override;
  void EnableMdi(bool enable) override;
  void OpenPreferences() override;
  void ProcessMessages() override;
  void Pause() override;
  uint32_t TickCount() override { return GetTickCount(); }
  void CollectControls(WindowHandle dialog, PreferencesControls& controls) override;
  int SelectedPage(WindowHandle tab) override;
  void ShowPage(WindowHandle tab, int page) override;
  void Click(WindowHandle button) override;

 private:
  const HostWindows& host_;
  WindowList& windows_;
  std::function<void()> processMessages_;
};

}  // namespace retracer
