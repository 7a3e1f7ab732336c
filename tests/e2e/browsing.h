// The stand-in host with Retracer attached beside it, and what a user does with them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/e2e/hostsim_client.h"
#include "tests/e2e/retracer_install.h"

namespace e2e {

// The host with Retracer attached beside it.
class Browsing : public ::testing::Test {
 protected:
  void Start(const std::string& ini = "[Retracer]\r\n") {
    host_ = std::make_unique<HostSim>(HostOptions());
    ASSERT_TRUE(host_->ready());
    PrepareHost();
    if (HasFatalFailure()) return;
    WriteFileBytes(inst_.ini(), ini + MoreSettings());
    retracer_ = inst_.Start();
    form_ = MainFormOf(retracer_);
    ASSERT_NE(form_, nullptr);
    ASSERT_TRUE(WaitShown(form_));
    const auto buttons = ChildrenOfClass(form_, "RetracerFlatButton");
    ASSERT_EQ(buttons.size(), 4u);
    back_ = buttons[0];
    next_ = buttons[1];
    // The attach ends by handing the keyboard to the host; clicks are given once that has happened.
    WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000);
  }
  void SetUp() override { Start(); }
  // The host's sample and arguments, and its behaviour switched before Retracer attaches to it.
  virtual HostSimOptions HostOptions() const { return {}; }
  virtual void PrepareHost() {}
  // Sections of the settings file made from what the host holds (after PrepareHost).
  virtual std::string MoreSettings() { return ""; }

  HostSim& host() { return *host_; }
  // The user clicks a folder and a row; the history has taken the row when its button state shows it.
  void View(const std::string& folder, int row) {
    if (host().StateOf("folder") != folder) {
      ASSERT_TRUE(host().ClickTreeItem(folder)) << folder;
      // A click the host did not take (Wine now and then drops one under a change of the foreground) is
      // given again, as a user would.
      if (!host().WaitForState("folder", folder, 3000)) host().ClickTreeItem(folder);
      if (!host().WaitForState("folder", folder)) {
        FAIL() << folder << " shows " << host().StateOf("folder") << " fg " << ClassName(GetForegroundWindow());
      }
    }
    // A host that fills its list after the selection change has done so.
    if (!host().WaitForState("list_folder", folder)) FAIL() << folder << " is not listed";
    ASSERT_TRUE(host().ClickRow(row)) << folder << " " << row;
    if (!host().WaitForState("focused", std::to_string(row), 3000)) host().ClickRow(row);
    if (!host().WaitForState("focused", std::to_string(row))) {
      FAIL() << folder << " " << row << " focused " << host().StateOf("focused") << " fg " << ClassName(GetForegroundWindow());
    }
    Settle();
  }
  // A sync point: the host has taken what was queued to it before, and Retracer has handled everything the
  // hooks reported of that and is back in its main loop; what Retracer did shows after it, and what it did
  // not do never will. The marker is a release of the unused key F24 posted to the host's mail list: the host
  // takes it after the messages posted before it and after the selection it already shows, and the hooks
  // report it to Retracer, which looks at the selection again as for any message of the list.
  void Settle() {
    const auto released = [&] {
      const auto keys = host().Keys();
      return std::count_if(keys.begin(), keys.end(), [](const HostSim::Key& k) { return k.vk == VK_F24; });
    };
    const auto before = released();
    PostMessageA(host().Window("list"), WM_KEYUP, VK_F24, 0xC0000001);
    ASSERT_TRUE(WaitUntil([&] { return released() > before; })) << "the host did not take its queue";
    ASSERT_TRUE(SyncWithRetracer(form_)) << "Retracer did not answer its sync point";
  }
  std::string Shown() {
    const auto state = host().State();
    return state.at("folder") + " #" + state.at("focused");
  }
  // Keys pressed in the host, with the host in front; released in reverse order.
  void PressInHost(std::initializer_list<WORD> keys) {
    ASSERT_TRUE(BringToFront(host().Window("main")));
    PressKeys(keys);
  }
  ::testing::AssertionResult WaitShows(const std::string& what) {
    if (WaitUntil([&] { return Shown() == what; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the host shows " << Shown() << ", not " << what << "; trace: " << Trace();
  }
  // Retracer's trace (its hidden memo).
  std::string Trace() {
    const auto memo = ChildrenOfClass(form_, "Edit");
    if (memo.empty()) return "";
    char text[8192] = {};
    SendMessageA(memo[0], WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
  }

  Installation inst_;
  std::unique_ptr<HostSim> host_;
  Process retracer_;
  HWND form_ = nullptr, back_ = nullptr, next_ = nullptr;
};

// Whether the host's windows received a key message of this virtual key.
inline bool HasKey(const std::vector<HostSim::Key>& keys, int vk) {
  return std::any_of(keys.begin(), keys.end(), [&](const HostSim::Key& k) { return k.vk == vk; });
}

}  // namespace e2e
