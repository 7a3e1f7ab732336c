// The hook procedures at work in another process: this test plays Retracer (it owns the notification window,
// loads OVERHEAR.DLL and calls its exports), HOOKTARGET.EXE plays the host, and real keys and mouse input go
// to it. What the target took from its queue is compared with what was reported.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

void MoveMouse(int x, int y) {
  const int w = GetSystemMetrics(SM_CXSCREEN) - 1, h = GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / w;
  in.mi.dy = y * 65535 / h;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  Sleep(20);
}

// One notch of the wheel towards the user, with the cursor over the centre of `over`.
void WheelOver(HWND over) {
  RECT r;
  GetWindowRect(over, &r);
  MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  SendInput(1, &in, sizeof in);
  Sleep(20);
}

constexpr uint32_t kWheelDownWParam = static_cast<uint32_t>(MAKEWPARAM(0, -WHEEL_DELTA));

// Position of `a` above `b` in the z-order of top-level windows.
bool Above(HWND a, HWND b) {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == a) return true;
    if (h == b) return false;
  }
  return false;
}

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

  // The key messages the target took, from the `from`th message it recorded on.
  std::vector<std::pair<UINT, WPARAM>> TakenKeys(LONG from = 0) const {
    std::vector<std::pair<UINT, WPARAM>> keys;
    const std::vector<TakenMessage> taken = Taken();
    for (size_t i = static_cast<size_t>(from); i < taken.size(); ++i)
      if (IsKeyMessage(taken[i].message)) keys.emplace_back(taken[i].message, taken[i].wParam);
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

  // Presses and releases a key no test binds; returns when the target has taken its release, and so every key
  // event before it.
  bool TypeSentinel() {
    const LONG before = state_->takenCount;
    e2e::PressKeys({VK_F24});
    const bool done = e2e::WaitUntil([&] {
      for (LONG i = before; i < state_->takenCount; ++i)
        if (IsKeyUp(state_->taken[i].message) && state_->taken[i].wParam == VK_F24) return true;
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


// What becomes of a key follows its press, whatever the modifiers are when it is released: a key withheld at
// its press is withheld at its release too, which is the command's release; a key the host saw go down it also
// sees go up, and nothing is reported for it.
TEST_F(HookBehaviour, AKeysReleaseFollowsItsPressWhateverTheModifiersAreThen) {
  struct Step {
    WORD vk;
    bool down;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool hostSeesLeft;
    std::vector<uint32_t> slotReports;
  } cases[] = {
      {"Alt released first", {{VK_MENU, true}, {VK_LEFT, true}, {VK_MENU, false}, {VK_LEFT, false}}, false,
       {0, kKeyReleased}},
      {"Alt pressed after Left", {{VK_LEFT, true}, {VK_MENU, true}, {VK_LEFT, false}, {VK_MENU, false}}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Fence());
    notify_.Clear();
    const LONG before = state_->takenCount;
    for (const Step& step : c.steps) step.down ? e2e::KeyDown(step.vk) : e2e::KeyUp(step.vk);
    ASSERT_TRUE(TypeSentinel());

    const auto keys = TakenKeys(before);
    EXPECT_EQ(HasKey(keys, VK_LEFT, false), c.hostSeesLeft);
    EXPECT_EQ(HasKey(keys, VK_LEFT, true), c.hostSeesLeft);
    std::vector<uint32_t> slotReports;
    for (uint32_t l : notify_.With(hnKey))
      if (l < 16 || (l & kKeyReleased)) slotReports.push_back(l);
    EXPECT_EQ(slotReports, c.slotReports) << Describe(notify_.notes());
  }
}

// An Alt chord never leaves the host in menu mode: the host must not take Alt as pressed and released alone, or
// its menu bar would take the next keys. So too when the host was busy and the whole chord was already queued
// when it got to the first key. Alt pressed and released alone still asks for the menu, as the host wants.
TEST_F(HookBehaviour, AnAltChordNeverPutsTheHostIntoMenuMode) {
  Command(opFocus, roleList);  // the mail list has the keys (Wine's tree view keeps a lone Alt to itself)
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy host" : "idle host");
    ASSERT_TRUE(Fence());
    const LONG menus = state_->keyMenus;
    notify_.Clear();
    if (busy) {
      PostMessageA(main_, kCommandMessage, opBusy, 600);
      ASSERT_TRUE(e2e::WaitUntil([&] { return state_->busy == 1; }));
    }
    ASSERT_TRUE(PressAltLeft());
    ASSERT_TRUE(TypeSentinel());
    EXPECT_EQ(state_->keyMenus, menus);
    const std::vector<uint32_t> reports = notify_.With(hnKey);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), kAltLeft), 2) << Describe(notify_.notes());
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 0u), 1) << Describe(notify_.notes());
    EXPECT_EQ(std::count(reports.begin(), reports.end(), kKeyReleased), 1) << Describe(notify_.notes());
    EXPECT_FALSE(HasKey(TakenKeys(), VK_LEFT, false));
  }
  const LONG menus = state_->keyMenus;
  e2e::PressKeys({VK_MENU});
  ASSERT_TRUE(TypeSentinel());
  EXPECT_EQ(state_->keyMenus, menus + 1);
}

TEST_F(HookBehaviour, AnotherProgramInFrontGetsTheKeysUntouched) {
  OtherProgram other;
  ASSERT_TRUE(e2e::BringToFront(other.hwnd()));
  ASSERT_TRUE(PressAltLeft(&other));
  EXPECT_TRUE(HasKey(other.keys, VK_LEFT, false));
  EXPECT_TRUE(HasKey(other.keys, VK_LEFT, true));
  EXPECT_TRUE(notify_.With(hnKey).empty()) << Describe(notify_.notes());
  EXPECT_TRUE(TakenKeys().empty());
}

// A Retracer that ended without removing its hooks (killed, or crashed): with its window gone the hooks leave the
// host alone (no key withheld, no timer or command dropped, no wheel redirected), and the next Retracer's attach
// does not add a second set of reports.
TEST_F(HookBehaviour, TheHooksOfAnEndedRetracerLeaveTheHostAlone) {
  OtherProgram other;
  ASSERT_TRUE(api_.UnhookDLL());
  char arguments[160];
  std::snprintf(arguments, sizeof arguments, "\"%sOVERHEAR.DLL\" %lu %lu %lu %lu", e2e::BinDir().c_str(),
                static_cast<unsigned long>(state_->windows[roleMain]),
                static_cast<unsigned long>(state_->windows[roleTree]),
                static_cast<unsigned long>(state_->windows[roleList]),
                static_cast<unsigned long>(state_->windows[roleKeyGate]));
  e2e::Process installer(e2e::BinDir() + "HOOK_INSTALLER.EXE", arguments);
  ASSERT_TRUE(installer.started());
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FindTopWindow("Static", "ready", installer.id()) != nullptr; }));
  ASSERT_TRUE(e2e::BringToFront(main_));
  LONG before = state_->takenCount;
  ASSERT_TRUE(PressAltLeft());
  ASSERT_FALSE(HasKey(TakenKeys(before), VK_LEFT, false));  // that Retracer's hooks were at work

  installer.Kill();
  ASSERT_TRUE(e2e::BringToFront(main_));
  before = state_->takenCount;
  ASSERT_TRUE(PressAltLeft());
  EXPECT_TRUE(HasKey(TakenKeys(before), VK_LEFT, false));
  EXPECT_TRUE(HasKey(TakenKeys(before), VK_LEFT, true));

  ASSERT_NE(Command(opStartTimer), 0);
  PostMessageA(main_, WM_COMMAND, kPostedCommand, 0);
  EXPECT_TRUE(e2e::WaitUntil([&] { return state_->timerTicks >= 3 && state_->postedCommands == 1; }));
  EXPECT_EQ(state_->cancelledTicks, 0);
  EXPECT_EQ(state_->cancelledCommands, 0);
  Command(opStopTimer);

  RECT r;
  GetWindowRect(other.hwnd(), &r);
  MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  before = state_->takenCount;
  PostMessageA(tree_, WM_MOUSEWHEEL, kWheelDownWParam, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ASSERT_TRUE(Fence());
  bool wheelKept = false;
  for (LONG i = before; i < state_->takenCount; ++i)
    if (state_->taken[i].wParam == kWheelDownWParam)
      wheelKept = state_->taken[i].message == WM_MOUSEWHEEL && Wnd(state_->taken[i].window) == tree_;
  EXPECT_TRUE(wheelKept);

  // The next attach: every report comes once.
  ASSERT_TRUE(api_.InitDLL(notify_.hwnd(), main_, tree_, list_, gate_));
  const uint16_t keys[16] = {kAltLeft};
  ASSERT_TRUE(api_.ChangeKeyScan(keys));
  ASSERT_TRUE(e2e::BringToFront(main_));
  ASSERT_TRUE(Fence());
  notify_.Clear();
  PostMessageA(list_, WM_USER + 2, 0, 0);
  ASSERT_TRUE(Fence());
  EXPECT_EQ(notify_.With(hnListMessage), std::vector<uint32_t>{WM_USER + 2}) << Describe(notify_.notes());
  notify_.Clear();
  ASSERT_TRUE(PressAltLeft());
  EXPECT_EQ(notify_.With(hnKey).size(), 6u) << Describe(notify_.notes());
  // The ended Retracer's hooks went with that attach: with this one's removed, nothing reports any more.
  ASSERT_TRUE(api_.UnhookDLL());
  notify_.Clear();
  PostMessageA(list_, WM_USER + 2, 0, 0);
  ASSERT_TRUE(Fence());
  EXPECT_TRUE(notify_.notes().empty()) << Describe(notify_.notes());
}

// A second set of our hooks that the block no longer knows (so no attach can remove it) sits further down the
// host's chain: it passes each event on untouched, and every report comes once.
TEST_F(HookBehaviour, ASecondSetOfOurHooksDownTheChainPassesEventsOn) {
  const overhear::TOverhearShared first = ReadBlock().fields;
  const uint32_t none[3] = {};
  ASSERT_TRUE(WriteBlock(offsetof(overhear::TOverhearShared, GetMsgHook), none, sizeof none));
  ASSERT_TRUE(api_.InitDLL(notify_.hwnd(), main_, tree_, list_, gate_));
  ASSERT_TRUE(e2e::BringToFront(main_));
  ASSERT_TRUE(Fence());
  notify_.Clear();

  PostMessageA(list_, WM_USER + 2, 0, 0);
  ASSERT_TRUE(Fence());
  EXPECT_EQ(notify_.With(hnListMessage), std::vector<uint32_t>{WM_USER + 2}) << Describe(notify_.notes());
  notify_.Clear();
  ASSERT_TRUE(PressAltLeft());
  EXPECT_EQ(notify_.With(hnKey).size(), 6u) << Describe(notify_.notes());
  EXPECT_FALSE(HasKey(TakenKeys(), VK_LEFT, false));
  notify_.Clear();
  Command(opDestroyTree);
  ASSERT_TRUE(Fence());
  const std::vector<uint32_t> events = notify_.With(hnHostEvent);
  EXPECT_EQ(std::count(events.begin(), events.end(), overhear::kHostClosing), 1) << Describe(notify_.notes());

  for (uint32_t hook : {first.GetMsgHook, first.KeyboardHook, first.CbtHook})
    UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<uintptr_t>(hook)));
}

// Key codes carry Ctrl and Shift as well; every slot with the code reports (slots 7 to 15 too), and a code
// that no slot holds is reported but reaches the host.
TEST_F(HookBehaviour, EverySlotWithTheKeysCodeReportsIt) {
  constexpr uint32_t kCtrlShiftRight = 0x200 | 0x400 | VK_RIGHT;
  const uint16_t keys[16] = {kAltLeft, 0, 0, kCtrlShiftRight, 0, 0, 0, 0, 0, kCtrlShiftRight};
  ASSERT_TRUE(api_.ChangeKeyScan(keys));
  auto press = [&](std::initializer_list<WORD> combination) {
    const LONG before = state_->takenCount;
    notify_.Clear();
    e2e::PressKeys(combination);
    const bool done = e2e::WaitUntil([&] {
      for (LONG i = before; i < state_->takenCount; ++i)
        if (IsKeyUp(state_->taken[i].message) && state_->taken[i].wParam == VK_CONTROL) return true;
      return false;
    });
    NotifyWindow::Pump();
    return done;
  };

  ASSERT_TRUE(press({VK_CONTROL, VK_SHIFT, VK_RIGHT}));
  std::vector<uint32_t> reports = notify_.With(hnKey);
  auto first = std::find(reports.begin(), reports.end(), kCtrlShiftRight);
  ASSERT_NE(first, reports.end()) << Describe(notify_.notes());
  EXPECT_EQ(std::vector<uint32_t>(first, std::min(first + 6, reports.end())),
            (std::vector<uint32_t>{kCtrlShiftRight, 3, 9, kCtrlShiftRight, 3 | kKeyReleased, 9 | kKeyReleased}))
      << Describe(notify_.notes());
  EXPECT_FALSE(HasKey(TakenKeys(), VK_RIGHT, false));

  ASSERT_TRUE(press({VK_CONTROL, VK_RIGHT}));
  reports = notify_.With(hnKey);
  EXPECT_EQ(std::count(reports.begin(), reports.end(), 0x200u | VK_RIGHT), 2) << Describe(notify_.notes());
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](uint32_t l) { return l < 16 || l & kKeyReleased; }), 0)
      << Describe(notify_.notes());
  EXPECT_TRUE(HasKey(TakenKeys(), VK_RIGHT, false));
  EXPECT_TRUE(HasKey(TakenKeys(), VK_RIGHT, true));
}

// Which window of the host in front opens the key watch: the main window (above) and the search window, whose
// title may carry more than the words; any other window of the host leaves the keys alone.
TEST_F(HookBehaviour, TheKeyWatchFollowsTheHostWindowInFront) {
  const std::string ja = retracer::kJaSearchResult;
  struct Case {
    std::string title;
    bool watched;
  };
  const Case cases[] = {
      {"Search Result", true},
      {"12 mails - Search Result", true},
      {ja, true},
      {ja + " (3)", true},
      {"Compose", false},
      {"Search", false},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // On a Japanese system the words must start on a character: here they begin on the second byte of "ｌ".
  if (GetACP() == 932) all.push_back({"\x82" + ja, false});
  for (const auto& c : all) {
    SCOPED_TRACE(c.title);
    HWND window = OpenTargetWindow(c.title);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(e2e::WindowText(window), c.title);
    ASSERT_TRUE(e2e::BringToFront(window));
    ASSERT_TRUE(Fence());
    notify_.Clear();
    const LONG before = state_->takenCount;
    ASSERT_TRUE(PressAltLeft());

    const auto keys = TakenKeys(before);
    const std::vector<uint32_t> reports = notify_.With(hnKey);
    EXPECT_TRUE(HasKey(keys, VK_MENU, true));
    if (c.watched) {
      EXPECT_FALSE(HasKey(keys, VK_LEFT, false));
      EXPECT_FALSE(HasKey(keys, VK_LEFT, true));
      EXPECT_EQ(std::count(reports.begin(), reports.end(), kKeyReleased), 1) << Describe(notify_.notes());
    } else {
      EXPECT_TRUE(HasKey(keys, VK_LEFT, false));
      EXPECT_TRUE(HasKey(keys, VK_LEFT, true));
      EXPECT_TRUE(reports.empty()) << Describe(notify_.notes());
    }
  }
}

TEST_F(HookBehaviour, WhileTheKeyGateIsShownNoKeyIsWatched) {
  Command(opShowKeyGate, 1);
  ASSERT_TRUE(PressAltLeft());
  const auto keys = TakenKeys();
  EXPECT_TRUE(HasKey(keys, VK_LEFT, false));
  EXPECT_TRUE(HasKey(keys, VK_LEFT, true));
  EXPECT_TRUE(notify_.With(hnKey).empty()) << Describe(notify_.notes());

  Command(opShowKeyGate, 0);
  ASSERT_TRUE(PressAltLeft());
  EXPECT_EQ(notify_.With(hnKey).size(), 6u) << Describe(notify_.notes());
}

// Messages the host's thread takes for its folder tree, mail list and main window are reported in order while
// the reports are on; with them off nothing is reported, but the wheel and the receive cancel still work.
TEST_F(HookBehaviour, MessagesOfTheHostWindowsAreReportedWhileEnabled) {
  auto postAll = [&] {
    PostMessageA(tree_, WM_USER + 1, 0, 0);
    PostMessageA(list_, WM_USER + 2, 0, 0);
    PostMessageA(main_, WM_USER + 3, 77, 0);
    PostMessageA(gate_, WM_USER + 4, 0, 0);
    return Fence();
  };
  ASSERT_TRUE(postAll());
  std::vector<Note> reported;
  for (const Note& n : notify_.notes())
    if (n.l == WM_USER + 1 || n.l == WM_USER + 2 || n.w == WM_USER + 3 || n.l == WM_USER + 4) reported.push_back(n);
  EXPECT_EQ(reported, (std::vector<Note>{{hnTreeMessage, WM_USER + 1}, {hnListMessage, WM_USER + 2}, {WM_USER + 3, 77}}))
      << Describe(notify_.notes());

  ASSERT_TRUE(api_.ChangeHookEnable(false));
  ASSERT_TRUE(api_.ChangeBeckyReceiveCancel(true));
  ASSERT_TRUE(api_.ChangeMouseWheel(true));
  ASSERT_TRUE(Fence());
  notify_.Clear();
  ASSERT_TRUE(postAll());
  const LONG cancelled = state_->cancelledCommands;
  PostMessageA(main_, WM_COMMAND, kPostedCommand, 0);
  ASSERT_TRUE(Fence());
  EXPECT_EQ(state_->cancelledCommands, cancelled + 1);
  const LRESULT top = SendMessageA(list_, LVM_GETTOPINDEX, 0, 0);
  WheelOver(list_);
  EXPECT_TRUE(e2e::WaitUntil([&] { return SendMessageA(list_, LVM_GETTOPINDEX, 0, 0) > top; }));
  ASSERT_TRUE(Fence());
  EXPECT_TRUE(notify_.notes().empty()) << Describe(notify_.notes());
}

// One word of the exchange that follows the block's settings.
uint32_t ExchangeWord(size_t offset) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, overhear::kSharedBlockName);
  if (!mapping) return 0xFFFFFFFF;
  uint32_t value = 0xFFFFFFFF;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, overhear::kSharedBlockSize)) {
    std::memcpy(&value, static_cast<char*>(view) + overhear::kExchangeOffset + offset, sizeof value);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return value;
}
bool SetExchangeWord(size_t offset, uint32_t value) {
  return WriteBlock(overhear::kExchangeOffset + offset, &value, sizeof value);
}
constexpr size_t kTreePending = offsetof(overhear::TOverhearExchange, ReportPending) + 4 * overhear::rcTree;
constexpr size_t kTreeRepeated = offsetof(overhear::TOverhearExchange, ReportRepeated) + 4 * overhear::rcTree;

// While Retracer keeps the marks of the exchange, a report that repeats the last one of its class while its
// mark is set is left out and noted (Retracer handles it once more when it clears the mark); a different one
// still goes out, and once the mark is cleared the repeat goes out again. Without the marks, every one does.
TEST_F(HookBehaviour, RepeatsOfAReportAreLeftOutAndNotedOnlyWhileItsMarkIsSet) {
  const auto postToTree = [&](UINT message, int times) {
    for (int i = 0; i < times; ++i) PostMessageA(tree_, message, 0, 0);
    return Fence();
  };
  const auto reported = [&](UINT message) {
    const std::vector<uint32_t> l = notify_.With(hnTreeMessage);
    return std::count(l.begin(), l.end(), message);
  };
  ASSERT_TRUE(postToTree(WM_USER + 1, 3));
  EXPECT_EQ(reported(WM_USER + 1), 3) << Describe(notify_.notes());

  ASSERT_TRUE(SetExchangeWord(offsetof(overhear::TOverhearExchange, ReportsAcknowledged), 1));
  ASSERT_TRUE(SetExchangeWord(kTreePending, 0));
  ASSERT_TRUE(SetExchangeWord(kTreeRepeated, 0));
  notify_.Clear();
  ASSERT_TRUE(postToTree(WM_USER + 1, 3));
  EXPECT_EQ(reported(WM_USER + 1), 1) << Describe(notify_.notes());
  EXPECT_EQ(ExchangeWord(kTreePending), 1u);
  EXPECT_EQ(ExchangeWord(kTreeRepeated), 1u);
  ASSERT_TRUE(postToTree(WM_USER + 2, 1));
  EXPECT_EQ(reported(WM_USER + 2), 1) << Describe(notify_.notes());

  // Retracer clears the mark and takes the note, as it does after it looked at the host again.
  ASSERT_TRUE(SetExchangeWord(kTreePending, 0));
  ASSERT_TRUE(SetExchangeWord(kTreeRepeated, 0));
  notify_.Clear();
  ASSERT_TRUE(postToTree(WM_USER + 2, 2));
  EXPECT_EQ(reported(WM_USER + 2), 1) << Describe(notify_.notes());
  EXPECT_EQ(ExchangeWord(kTreeRepeated), 1u);
}

TEST_F(HookBehaviour, ReceiveCancelDropsQueuedTimersAndCommandsButNotSentOnes) {
  ASSERT_NE(Command(opStartTimer), 0);
  ASSERT_TRUE(e2e::WaitUntil([&] { return state_->timerTicks >= 3; }));
  PostMessageA(main_, WM_COMMAND, kPostedCommand, 0);
  ASSERT_TRUE(e2e::WaitUntil([&] { return state_->postedCommands == 1; }));

  ASSERT_TRUE(api_.ChangeBeckyReceiveCancel(true));
  ASSERT_TRUE(Fence());  // no tick taken before the change is still on its way
  const LONG ticks = state_->timerTicks, cancelledTicks = state_->cancelledTicks;
  const LONG cancelledCommands = state_->cancelledCommands;
  for (int i = 0; i < 3; ++i) PostMessageA(main_, WM_COMMAND, kPostedCommand, 0);
  // The timer keeps firing and the commands arrive, but the target's thread only gets WM_NULL in their place.
  EXPECT_TRUE(e2e::WaitUntil([&] {
    return state_->cancelledTicks >= cancelledTicks + 5 && state_->cancelledCommands == cancelledCommands + 3;
  }));
  EXPECT_EQ(state_->timerTicks, ticks);
  EXPECT_EQ(state_->postedCommands, 1);
  SendMessageA(main_, WM_COMMAND, kSentCommand, 0);
  EXPECT_EQ(state_->sentCommands, 1);

  ASSERT_TRUE(api_.ChangeBeckyReceiveCancel(false));
  PostMessageA(main_, WM_COMMAND, kPostedCommand, 0);
  EXPECT_TRUE(e2e::WaitUntil([&] { return state_->timerTicks > ticks && state_->postedCommands == 2; }));
}

// A wheel turned over a window goes to that window (Wine, like later Windows, already delivers it there); the
// redirection matters for a wheel message queued for the window with the focus, which older Windows sends.
// Such a message, put in the queue here, carries the cursor position of the moment it is taken.
TEST_F(HookBehaviour, WheelMessagesGoToTheHostWindowUnderTheCursorOrNowhere) {
  OtherProgram other;
  ASSERT_TRUE(e2e::BringToFront(main_));
  Command(opFocus, roleTree);
  enum Receiver { kList, kTree, kNobody };
  const struct {
    bool redirect;
    bool overOtherProgram;
    Receiver receiver;
  } cases[] = {
      {true, false, kList},
      {true, true, kNobody},
      {false, false, kTree},
      {false, true, kTree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "redirect " << c.redirect << ", over other program " << c.overOtherProgram);
    ASSERT_TRUE(api_.ChangeMouseWheel(c.redirect));
    RECT r;
    GetWindowRect(c.overOtherProgram ? other.hwnd() : list_, &r);
    MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(Fence());
    notify_.Clear();
    const LRESULT top = SendMessageA(list_, LVM_GETTOPINDEX, 0, 0);
    const LONG before = state_->takenCount;
    PostMessageA(tree_, WM_MOUSEWHEEL, kWheelDownWParam, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(Fence());

    std::vector<TakenMessage> taken;
    for (LONG i = before; i < state_->takenCount; ++i)
      if (state_->taken[i].wParam == kWheelDownWParam) taken.push_back(state_->taken[i]);
    ASSERT_EQ(taken.size(), 1u);
    switch (c.receiver) {
      case kList:
        EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_MOUSEWHEEL));
        EXPECT_EQ(Wnd(taken[0].window), list_);
        EXPECT_TRUE(e2e::WaitUntil([&] { return SendMessageA(list_, LVM_GETTOPINDEX, 0, 0) > top; }));
        EXPECT_TRUE(notify_.Has(hnListMessage, WM_MOUSEWHEEL)) << Describe(notify_.notes());
        break;
      case kTree:
        EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_MOUSEWHEEL));
        EXPECT_EQ(Wnd(taken[0].window), tree_);
        EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), top);
        EXPECT_TRUE(notify_.Has(hnTreeMessage, WM_MOUSEWHEEL)) << Describe(notify_.notes());
        break;
      case kNobody:
        EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_NULL));
        EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), top);
        EXPECT_FALSE(notify_.Has(hnTreeMessage, WM_MOUSEWHEEL)) << Describe(notify_.notes());
        EXPECT_FALSE(notify_.Has(hnListMessage, WM_MOUSEWHEEL)) << Describe(notify_.notes());
        break;
    }
  }

  // And a real wheel over the list, redirected to where it already was, is reported as the list's.
  ASSERT_TRUE(api_.ChangeMouseWheel(true));
  notify_.Clear();
  const LRESULT top = SendMessageA(list_, LVM_GETTOPINDEX, 0, 0);
  WheelOver(list_);
  EXPECT_TRUE(e2e::WaitUntil([&] { return SendMessageA(list_, LVM_GETTOPINDEX, 0, 0) > top; }));
  ASSERT_TRUE(Fence());
  EXPECT_TRUE(notify_.Has(hnListMessage, WM_MOUSEWHEEL)) << Describe(notify_.notes());
  EXPECT_EQ(other.wheels, 0);
}

// The life of the host's main window: minimised, restored, moved (here with the keyboard: Wine without a window
// manager draws no caption to drag), and closing, which shows as its folder tree being destroyed.
TEST_F(HookBehaviour, TheMainWindowsLifeIsReportedAsHostEvents) {
  auto events = [&] {
    std::vector<uint32_t> out;
    for (uint32_t l : notify_.With(hnHostEvent))
      if (l != overhear::kHostActivated) out.push_back(l);
    return out;
  };
  const struct {
    int show;
    uint32_t event;
  } shows[] = {
      {SW_MINIMIZE, overhear::kHostHidden},   {SW_RESTORE, overhear::kHostShown},
      {SW_SHOWMINNOACTIVE, overhear::kHostHidden}, {SW_MAXIMIZE, overhear::kHostShown},
  };
  for (const auto& s : shows) {
    SCOPED_TRACE(s.show);
    notify_.Clear();
    Command(opShowMain, s.show);
    ASSERT_TRUE(Fence());
    EXPECT_EQ(events(), std::vector<uint32_t>{s.event}) << Describe(notify_.notes());
  }
  Command(opShowMain, SW_RESTORE);
  ASSERT_TRUE(e2e::BringToFront(main_));

  RECT before, after;
  GetWindowRect(main_, &before);
  ASSERT_TRUE(Fence());
  notify_.Clear();
  PostMessageA(main_, WM_SYSCOMMAND, SC_MOVE, 0);
  ASSERT_TRUE(Fence());
  e2e::KeyDown(VK_RIGHT);
  e2e::KeyUp(VK_RIGHT);
  e2e::KeyDown(VK_RETURN);
  e2e::KeyUp(VK_RETURN);
  ASSERT_TRUE(e2e::WaitUntil([&] { return GetWindowRect(main_, &after) && after.left != before.left; }));
  ASSERT_TRUE(Fence());
  EXPECT_EQ(events(), std::vector<uint32_t>{overhear::kHostMoveSize}) << Describe(notify_.notes());

  notify_.Clear();
  Command(opDestroyTree);
  ASSERT_TRUE(Fence());
  EXPECT_EQ(events(), std::vector<uint32_t>{overhear::kHostClosing}) << Describe(notify_.notes());
}

// Activation and focus of the main window are reported; Retracer's window is raised (without being activated)
// only when the main window itself or the Japanese search window is in front at that moment.
TEST_F(HookBehaviour, ActivatingTheMainWindowRaisesRetracersWindowOnlyFromTheMainOrJapaneseSearchWindow) {
  const struct {
    const char* front;  // the target's extra window in front, titled so; nullptr: the main window itself
    bool raised;
  } cases[] = {
      {nullptr, true},
      {retracer::kJaSearchResult, true},
      {"Search Result", false},
      {"Compose", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.front ? c.front : "main window");
    HWND front = c.front ? OpenTargetWindow(c.front) : main_;
    ASSERT_TRUE(e2e::BringToFront(front));
    SetWindowPos(notify_.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(Fence());
    notify_.Clear();
    notify_.ClearRaised();

    Command(opFocus, roleMain);  // from the extra window this activates the main window first
    ASSERT_TRUE(Fence());
    EXPECT_EQ(GetForegroundWindow(), main_);
    EXPECT_FALSE(notify_.With(hnHostEvent).empty()) << Describe(notify_.notes());
    for (uint32_t l : notify_.With(hnHostEvent)) EXPECT_EQ(l, overhear::kHostActivated);
    EXPECT_EQ(notify_.raised() > 0, c.raised);
    if (c.raised) {
      EXPECT_TRUE(Above(notify_.hwnd(), main_));
    }
  }
}

// The raise is asynchronous: the host's thread does not wait for Retracer's, even when that one is busy.
TEST_F(HookBehaviour, TheHostDoesNotWaitForABusyRetracer) {
  ASSERT_TRUE(e2e::BringToFront(OpenTargetWindow(retracer::kJaSearchResult)));
  ASSERT_TRUE(Fence());
  notify_.ClearRaised();
  const LONG done = state_->commandsDone;
  PostMessageA(main_, kCommandMessage, opFocus, roleMain);
  Sleep(1000);  // this thread, playing Retracer, takes no message meanwhile
  EXPECT_EQ(state_->commandsDone, done + 1);
  EXPECT_LT(state_->lastCommandMs, 500);
  ASSERT_TRUE(Fence());
  EXPECT_GT(notify_.raised(), 0);
}

// Retracer changes the key table while the host's keys come in, and its thread may be interrupted in the middle
// of a change: every key event still sees the whole old table or the whole new one, never a mix. All sixteen
// slots are bound to Alt+Left or none is, so a mix shows as a key event reported for some of the slots only.
// The writer here changes the block as the library's exports do (the sequence counter odd during the change),
// one slot at a time with a pause after each, as an interrupted writer would.
TEST_F(HookBehaviour, AKeyEventNeverSeesAHalfChangedKeyTable) {
  struct Writer {
    volatile LONG stop = 0;
    static void Pause() {
      for (int i = 0; i < 200; ++i) YieldProcessor();
    }
    static DWORD WINAPI Run(void* self) {
      auto* w = static_cast<Writer*>(self);
      HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, overhear::kSharedBlockName);
      auto* b = mapping ? static_cast<overhear::TOverhearShared*>(
                              MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, overhear::kSharedBlockSize))
                        : nullptr;
      if (!b) return 1;
      volatile LONG* sequence = reinterpret_cast<volatile LONG*>(reinterpret_cast<char*>(b) +
                                                                 offsetof(overhear::TOverhearShared, Sequence));
      volatile uint16_t* keys = reinterpret_cast<volatile uint16_t*>(reinterpret_cast<char*>(b) +
                                                                     offsetof(overhear::TOverhearShared, Keys));
      for (uint16_t value = kAltLeft; !w->stop; value = value ? 0 : kAltLeft) {
        InterlockedExchange(sequence, *sequence | 1);
        for (int slot = 0; slot < 16; ++slot) {
          keys[slot] = value;
          Pause();
        }
        InterlockedExchange(sequence, (*sequence | 1) + 1);
        for (int i = 0; i < 16; ++i) Pause();
      }
      UnmapViewOfFile(b);
      CloseHandle(mapping);
      return 0;
    }
  } writer;
  HANDLE thread = CreateThread(nullptr, 0, Writer::Run, &writer, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  for (int i = 0; i < 40; ++i) PressAltLeft();
  InterlockedExchange(&writer.stop, 1);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  ASSERT_TRUE(Fence());

  // The slot reports that follow each key-code report.
  std::vector<int> slotsPerEvent;
  for (uint32_t l : notify_.With(hnKey)) {
    const bool slotReport = l < 16 || (l & kKeyReleased);
    if (!slotReport) {
      slotsPerEvent.push_back(0);
    } else if (!slotsPerEvent.empty()) {
      ++slotsPerEvent.back();
    }
  }
  int whole = 0;
  for (int n : slotsPerEvent) {
    EXPECT_TRUE(n == 0 || n == 16) << n << " slots: " << Describe(notify_.notes());
    if (n == 16) ++whole;
  }
  EXPECT_GT(whole, 0) << Describe(notify_.notes());  // the table was seen bound at least once
}

// A Retracer with a library of the first layout fills only the block's first 73 bytes and leaves what was added
// after them as it was (zero in a new block): the hooks of this library, still loaded in the host, work with it.
TEST_F(HookBehaviour, TheHooksWorkWithABlockFilledByALibraryOfTheFirstLayout) {
  const unsigned char zeros[sizeof(overhear::TOverhearShared) - overhear::kFirstLayoutSize] = {};
  ASSERT_TRUE(WriteBlock(overhear::kFirstLayoutSize, zeros, sizeof zeros));
  ASSERT_TRUE(PressAltLeft());
  EXPECT_EQ(notify_.With(hnKey).size(), 6u) << Describe(notify_.notes());
  EXPECT_FALSE(HasKey(TakenKeys(), VK_LEFT, false));
}

// A change of the block that never ends (its writer died in the middle of it) costs the host a short bounded
// wait per event, never a hang: the events pass on untouched, and the watch comes back with the next change.
TEST_F(HookBehaviour, AChangeOfTheBlockThatNeverEndsNeverHangsTheHost) {
  const uint32_t odd = ReadBlock().fields.Sequence | 1;
  ASSERT_TRUE(WriteBlock(offsetof(overhear::TOverhearShared, Sequence), &odd, sizeof odd));

  ASSERT_TRUE(PressAltLeft());
  const auto keys = TakenKeys();
  EXPECT_TRUE(HasKey(keys, VK_LEFT, false));
  EXPECT_TRUE(HasKey(keys, VK_LEFT, true));
  EXPECT_TRUE(notify_.With(hnKey).empty()) << Describe(notify_.notes());
  Command(opFocus, roleList);
  EXPECT_LT(state_->lastCommandMs, 1000);

  const uint16_t bound[16] = {kAltLeft};
  ASSERT_TRUE(api_.ChangeKeyScan(bound));
  EXPECT_EQ(ReadBlock().fields.Sequence % 2, 0u);
  ASSERT_TRUE(Fence());
  notify_.Clear();
  ASSERT_TRUE(PressAltLeft());
  EXPECT_EQ(notify_.With(hnKey).size(), 6u) << Describe(notify_.notes());
}

}  // namespace
}  // namespace hooktest
