// The top-level windows in memory: the host's process and its windows, and windows of other programs.
#pragma once

#include <map>
#include <vector>

#include "host/window_list.h"

namespace retracer::testing {

class FakeWindowList final : public WindowList {
 public:
  // A top-level window of a process, last in the enumeration order.
  void Add(WindowHandle handle, uint32_t processId, const std::string& caption) {
    TopWindow w;
    w.Handle = handle;
    w.ProcessId = processId;
    w.Caption = caption;
    w.Visible = w.Enabled = true;
    windows_.push_back(w);
    processes_[handle] = processId;
  }
  void Remove(WindowHandle handle) {
    std::erase_if(windows_, [&](const TopWindow& w) { return w.Handle == handle; });
    processes_.erase(handle);
  }
  // A window that is not top-level (the host's controls).
  void SetProcess(WindowHandle handle, uint32_t processId) { processes_[handle] = processId; }

  void Refresh() override {
    ++refreshes;
    snapshot_ = windows_;
  }
  int Count() const override { return static_cast<int>(snapshot_.size()); }
  const TopWindow& Item(int i) const override { return snapshot_.at(static_cast<size_t>(i)); }
  uint32_t ProcessOf(WindowHandle window) const override {
    const auto it = processes_.find(window);
    return it == processes_.end() ? 0 : it->second;
  }

  int refreshes = 0;

 private:
  std::vector<TopWindow> windows_;
  std::vector<TopWindow> snapshot_;  // as of the last Refresh
  std::map<WindowHandle, uint32_t> processes_;
};

}  // namespace retracer::testing
