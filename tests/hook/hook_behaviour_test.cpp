// The hook procedures at work in another process: this test plays Retracer (it owns the notification window,
// loads OVERHEAR.DLL and calls its exports), HOOKTARGET.EXE plays the host, and real keys and mouse input go
// to it. What the target took from its queue is compared with what was reported.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/host_labels.h"
#include "hook/shared_block.h"
#include "tests/e2e/harness.h"
#include "tests/hook/notify_window.h"
#include "tests/hook/overhear_api.h"
#include "tests/hook/target_protocol.h"

namespace hooktest {
namespace {

using overhear::hnHostEvent;
using overhear::hnKey;
using overhear::hnListMessage;
using overhear::hnTreeMessage;
using overhear::kKeyReleased;

constexpr uint32_t kAltLeft = 0x100 | VK_LEFT;

HWND Wnd(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }
bool IsKeyUp(UINT m) { return m == WM_KEYUP || m == WM_SYSKEYUP; }

// A top-level window of this process that stands for "another program": it records the keys it receives.
class OtherProgram {
 public:
  OtherProgram() {
    static const ATOM cls = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = "HookTestOtherProgram";
      return RegisterClassA(&wc);
    }();
    (void)cls;
    hwnd_ = CreateWindowExA(0, "HookTestOtherProgram", "Other Program", WS_OVERLAPPEDWINDOW, 800, 100, 300, 300,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }
  ~OtherProgram() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  std::vector<std::pair<UINT, WPARAM>> keys;
  int wheels = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<OtherProgram*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && IsKeyMessage(message)) self->keys.emplace_back(message, wParam);
    if (self && message == WM_MOUSEWHEEL) ++self->wheels;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

class HookBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(api_.bound());
    target_ = e2e::Process(e2e::BinDir() + "HOOKTARGET.EXE");
    ASSERT_TRUE(target_.started());
    ASSERT_TRUE(e2e::WaitUntil([&] { return OpenState() && state_->windows[roleMain] != 0; }));
    main_ = Window(roleMain);
    tree_ = Window(roleTree);
    list_ = Window(roleList);
    gate_ = Window(roleKeyGate);
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(main_) != 0; }));
    ASSERT_TRUE(api_.InitDLL(notify_.hwnd(), main_, tree_, list_, gate_));
    const uint16_t keys[16] = {kAltLeft};
    ASSERT_TRUE(api_.ChangeKeyScan(keys));
    ASSERT_TRUE(e2e::BringToFront(main_));
    ASSERT_TRUE(Fence());
    notify_.Clear();
  }

  void TearDown() override {
    api_.UnhookDLL();
    for (WORD vk : {VK_LEFT, VK_MENU, VK_CONTROL, VK_SHIFT})
      if (GetAsyncKeyState(vk) < 0) e2e::KeyUp(vk);
    target_.Kill();
    if (state_) UnmapViewOfFile(state_);
    if (stateBlock_) CloseHandle(stateBlock_);
  }

  bool OpenState() {
    if (state_) return true;
    stateBlock_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, StateBlockName(target_.id()).c_str());
    if (!stateBlock_) return false;
    state_ = static_cast<TargetState*>(MapViewOfFile(stateBlock_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    return state_ != nullptr;
  }

  HWND Window(Role role) const { return Wnd(state_->windows[role]); }

  LRESULT Command(Op op, LPARAM arg = 0) { return SendMessageA(main_, kCommandMessage, op, arg); }

  HWND OpenTargetWindow(const std::string& title) {
    strncpy(state_->title, title.c_str(), sizeof state_->title - 1);
    return reinterpret_cast<HWND>(Command(opOpenWindow));
  }

  // Everything posted to the target before this has been taken from its queue, and every notification the
  // hooks posted meanwhile has reached the notification window.
  bool Fence() {
    const LONG before = state_->markers;
    PostMessageA(main_, kMarkerMessage, 0, 0);
    const bool done = e2e::WaitUntil([&] { return state_->markers > before; });
    NotifyWindow::Pump();
    return done;
  }

  std::vector<TakenMessage> Taken() const {
    const LONG count = state_->takenCount;
    const LONG n = std::min<LONG>(count, kMaxTaken);
    return std::vector<TakenMessage>(state_->taken, state_->taken + n);
  }

  std::vector<std::pair<UINT, WPARAM>> TakenKeys() const {
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const TakenMessage& t : Taken())
      if (IsKeyMessage(t.message)) keys.emplace_back(t.message, t.wParam);
    return keys;
  }

  static bool HasKey(const std::vector<std::pair<UINT, WPARAM>>& keys, WPARAM vk, bool up) {
    for (const auto& k : keys)
      if (k.second == vk && IsKeyUp(k.first) == up) return true;
    return false;
  }

  // Alt+Left, Left released before Alt; returns when the target or `other` has taken the Alt release.
  bool PressAltLeft(const OtherProgram* other = nullptr) {
    const LONG before = state_->takenCount;
    e2e::KeyDown(VK_MENU);
    e2e::KeyDown(VK_LEFT);
    e2e::KeyUp(VK_LEFT);
    e2e::KeyUp(VK_MENU);
    const bool done = e2e::WaitUntil([&] {
      if (other) return HasKey(other->keys, VK_MENU, true);
      const std::vector<TakenMessage> taken = Taken();
      for (LONG i = before; i < static_cast<LONG>(taken.size()); ++i)
        if (IsKeyUp(taken[i].message) && taken[i].wParam == VK_MENU) return true;
      return false;
    });
    NotifyWindow::Pump();
    return done;
  }

  OverhearApi api_{e2e::BinDir() + "OVERHEAR.DLL"};
  NotifyWindow notify_{"Retracer stand-in", 900, 700, 200, 120};
  e2e::Process target_;
  HANDLE stateBlock_ = nullptr;
  TargetState* state_ = nullptr;
  HWND main_ = nullptr, tree_ = nullptr, list_ = nullptr, gate_ = nullptr;
};

// The Left key of a bound Alt+Left is reported at press and release and withheld; Alt itself passes.
TEST_F(HookBehaviour, ABoundKeyInTheMainWindowIsReportedTwiceAndWithheld) {
  ASSERT_TRUE(PressAltLeft());
  const auto keys = TakenKeys();
  EXPECT_FALSE(HasKey(keys, VK_LEFT, false));
  EXPECT_FALSE(HasKey(keys, VK_LEFT, true));
  EXPECT_TRUE(HasKey(keys, VK_MENU, false));
  EXPECT_TRUE(HasKey(keys, VK_MENU, true));

  const std::vector<uint32_t> reports = notify_.With(hnKey);
  ASSERT_EQ(reports.size(), 6u) << Describe(notify_.notes());
  EXPECT_EQ(reports[0] & 0xFF, static_cast<uint32_t>(VK_MENU));
  EXPECT_EQ(reports[1], kAltLeft);
  EXPECT_EQ(reports[2], 0u);
  EXPECT_EQ(reports[3], kAltLeft);
  EXPECT_EQ(reports[4], kKeyReleased);
  EXPECT_EQ(reports[5] & 0xFF, static_cast<uint32_t>(VK_MENU));
}

}  // namespace
}  // namespace hooktest
