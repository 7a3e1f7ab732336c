// OVERHEAR.DLL's exports on their own: what each writes into the shared block, what it returns, and how the
// library behaves when the block cannot be created.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "app/hook_library_win.h"
#include "tests/e2e/harness.h"
#include "tests/hook/notify_window.h"
#include "tests/hook/overhear_api.h"

namespace hooktest {
namespace {

using overhear::TOverhearShared;

std::string LibraryPath() { return e2e::BinDir() + "OVERHEAR.DLL"; }

// Plain windows of this thread standing in for the host's: InitDLL hooks the thread that owns `main`.
struct OwnWindows {
  OwnWindows() {
    main = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    tree = CreateWindowExA(0, "STATIC", "tree", WS_CHILD, 0, 0, 5, 5, main, nullptr, nullptr, nullptr);
    list = CreateWindowExA(0, "STATIC", "list", WS_CHILD, 5, 0, 5, 5, main, nullptr, nullptr, nullptr);
    gate = CreateWindowExA(0, "STATIC", "gate", WS_CHILD, 0, 5, 5, 5, main, nullptr, nullptr, nullptr);
  }
  ~OwnWindows() { DestroyWindow(main); }
  HWND main, tree, list, gate;
};

uint32_t Value(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

class Exports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(api_.bound()) << "cannot load " << LibraryPath(); }
  OverhearApi api_{LibraryPath()};
};

// The library runs inside the host: no C or C++ runtime may come with it.
TEST_F(Exports, TheLibraryImportsOnlyKernel32AndUser32) {
  const auto* base = reinterpret_cast<const unsigned char*>(api_.module());
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  std::set<std::string> imported;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    imported.insert(name);
  }
  EXPECT_EQ(imported, (std::set<std::string>{"KERNEL32.DLL", "USER32.DLL"}));
}

TEST_F(Exports, GetHookMsgStringNamesTheMessageWithoutAnyInit) {
  ASSERT_NE(api_.GetHookMsgString(), nullptr);
  EXPECT_STREQ(api_.GetHookMsgString(), "RetracerWMessage");
}

TEST_F(Exports, InitDLLWithADestroyedHostWindowFailsAndLeavesTheBlockAsItWas) {
  HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const uint8_t flags[2] = {0, 1};
  ASSERT_TRUE(WriteBlock(offsetof(TOverhearShared, HookEnabled), flags, sizeof flags));
  const uint32_t notify = 0x1234;
  ASSERT_TRUE(WriteBlock(offsetof(TOverhearShared, NotifyWnd), &notify, sizeof notify));
  const BlockSnapshot before = ReadBlock();
  ASSERT_TRUE(before.found);

  OwnWindows w;
  EXPECT_FALSE(api_.InitDLL(w.main, gone, w.tree, w.list, w.gate));
  EXPECT_FALSE(api_.InitDLL(w.main, nullptr, w.tree, w.list, w.gate));

  const BlockSnapshot after = ReadBlock();
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes), 0);
}

TEST_F(Exports, InitDLLFillsTheBlockHooksTheThreadAndASecondUnhookFails) {
  // Flags the other way round and keys of a previous session: InitDLL resets the flags, keeps the keys.
  const uint16_t keys[16] = {0x125, 0x127, 0, 0, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x7FF};
  ASSERT_TRUE(api_.ChangeKeyScan(keys));
  ASSERT_TRUE(api_.ChangeHookEnable(false));
  ASSERT_TRUE(api_.ChangeBeckyReceiveCancel(true));
  ASSERT_TRUE(api_.ChangeMouseWheel(true));

  OwnWindows w;
  NotifyWindow notify("notify", 0, 0, 50, 50);
  ASSERT_TRUE(api_.InitDLL(notify.hwnd(), w.main, w.tree, w.list, w.gate));

  const TOverhearShared b = ReadBlock().fields;
  EXPECT_EQ(b.NotifyWnd, Value(notify.hwnd()));
  EXPECT_EQ(b.HostMainWnd, Value(w.main));
  EXPECT_EQ(b.HostTreeWnd, Value(w.tree));
  EXPECT_EQ(b.HostListWnd, Value(w.list));
  EXPECT_EQ(b.KeyGateWnd, Value(w.gate));
  EXPECT_EQ(b.HookEnabled, 1);
  EXPECT_EQ(b.ReceiveCancel, 0);
  EXPECT_EQ(b.MouseWheel, 0);
  EXPECT_EQ(std::memcmp(b.Keys, keys, sizeof keys), 0);
  EXPECT_EQ(b.HookMsg, RegisterWindowMessageA("RetracerWMessage"));
  EXPECT_NE(b.GetMsgHook, 0u);
  EXPECT_NE(b.KeyboardHook, 0u);
  EXPECT_NE(b.CbtHook, 0u);

  // The hooks are on this thread now: a message taken from the queue for the host's main window is reported.
  PostMessageA(w.main, WM_USER + 9, 5, 0);
  NotifyWindow::Pump();
  NotifyWindow::Pump();
  EXPECT_TRUE(notify.Has(WM_USER + 9, 5)) << Describe(notify.notes());

  EXPECT_TRUE(api_.UnhookDLL());
  EXPECT_FALSE(api_.UnhookDLL());
  const TOverhearShared kept = ReadBlock().fields;
  EXPECT_EQ(kept.GetMsgHook, b.GetMsgHook);
  EXPECT_EQ(kept.KeyboardHook, b.KeyboardHook);
  EXPECT_EQ(kept.CbtHook, b.CbtHook);

  notify.Clear();
  PostMessageA(w.main, WM_USER + 9, 6, 0);
  NotifyWindow::Pump();
  NotifyWindow::Pump();
  EXPECT_TRUE(notify.notes().empty()) << Describe(notify.notes());
}

TEST_F(Exports, ChangeKeyScanStoresAllSixteenSlots) {
  uint16_t keys[16];
  for (int i = 0; i < 16; ++i) keys[i] = static_cast<uint16_t>(0x130 + i);
  EXPECT_TRUE(api_.ChangeKeyScan(keys));
  EXPECT_EQ(std::memcmp(ReadBlock().fields.Keys, keys, sizeof keys), 0);
  // No array at all changes nothing.
  EXPECT_TRUE(api_.ChangeKeyScan(nullptr));
  EXPECT_EQ(std::memcmp(ReadBlock().fields.Keys, keys, sizeof keys), 0);
}

TEST_F(Exports, TheFlagSettersStoreOneByteEachAndReturnTrue) {
  struct Case {
    OverhearApi::FlagFn setter;
    size_t offset;
  } cases[] = {
      {api_.ChangeHookEnable, offsetof(TOverhearShared, HookEnabled)},
      {api_.ChangeBeckyReceiveCancel, offsetof(TOverhearShared, ReceiveCancel)},
      {api_.ChangeMouseWheel, offsetof(TOverhearShared, MouseWheel)},
  };
  for (const Case& c : cases) {
    for (bool value : {true, false, true}) {
      const uint32_t sequence = ReadBlock().fields.Sequence;
      EXPECT_TRUE(c.setter(value));
      const BlockSnapshot s = ReadBlock();
      EXPECT_EQ(s.bytes[c.offset], value ? 1 : 0) << "offset " << c.offset;
      // Every change is bracketed by the sequence counter: moved on, and even again once it is done.
      EXPECT_GT(s.fields.Sequence, sequence);
      EXPECT_EQ(s.fields.Sequence % 2, 0u);
    }
  }
  // Nothing outside the block's fields is ever written.
  const BlockSnapshot s = ReadBlock();
  for (size_t i = sizeof(TOverhearShared); i < sizeof s.bytes; ++i) ASSERT_EQ(s.bytes[i], 0) << "byte " << i;
  for (size_t i = offsetof(TOverhearShared, Reserved73); i < offsetof(TOverhearShared, Sequence); ++i)
    ASSERT_EQ(s.bytes[i], 0) << "byte " << i;
}

// The block grows only at its end, and InitDLL stamps it with its layout's version beside the hook it set. A
// library of the first layout sets new hooks without that stamp, so Retracer tells it from one of this layout
// even when the block still holds the version an earlier attach wrote, and uses nothing beyond the first
// layout with it.
TEST_F(Exports, RetracerTellsTheLayoutOfTheLibraryThatFilledTheBlock) {
  retracer::BoundHookLibrary library;
  ASSERT_EQ(library.Bind(LibraryPath().c_str()), retracer::BoundHookLibrary::BindResult::Bound);
  EXPECT_TRUE(library.SharedBlockAvailable());
  OwnWindows w;
  NotifyWindow notify("notify", 0, 0, 50, 50);
  const auto h = [](HWND hwnd) { return reinterpret_cast<retracer::WindowHandle>(hwnd); };
  ASSERT_TRUE(library.InitDLL(h(notify.hwnd()), h(w.main), h(w.tree), h(w.list), h(w.gate)));
  EXPECT_EQ(library.SharedLayoutVersion(), overhear::kLayoutVersion);
  const TOverhearShared b = ReadBlock().fields;
  EXPECT_EQ(b.LayoutVersion, overhear::kLayoutVersion);
  EXPECT_EQ(b.Sequence % 2, 0u);

  // What an older library's InitDLL leaves: a hook of its own, the version and stamp of the earlier attach.
  const uint32_t olderHook = b.GetMsgHook ^ 0x10000;
  ASSERT_TRUE(WriteBlock(offsetof(TOverhearShared, GetMsgHook), &olderHook, sizeof olderHook));
  EXPECT_EQ(library.SharedLayoutVersion(), 0u);
  ASSERT_TRUE(WriteBlock(offsetof(TOverhearShared, GetMsgHook), &b.GetMsgHook, sizeof b.GetMsgHook));
  EXPECT_TRUE(library.UnhookDLL());
}

// A hook that could not be installed (handle 0) does not keep UnhookDLL from removing the others.
TEST_F(Exports, UnhookDLLRemovesTheOtherHooksWhenOneWasNeverInstalled) {
  OwnWindows w;
  NotifyWindow notify("notify", 0, 0, 50, 50);
  ASSERT_TRUE(api_.InitDLL(notify.hwnd(), w.main, w.tree, w.list, w.gate));
  const uint32_t getMsg = ReadBlock().fields.GetMsgHook;
  const uint32_t none = 0;
  ASSERT_TRUE(WriteBlock(offsetof(TOverhearShared, GetMsgHook), &none, sizeof none));

  EXPECT_TRUE(api_.UnhookDLL());
  // The CBT hook is gone: the folder tree's end is not reported.
  DestroyWindow(w.tree);
  NotifyWindow::Pump();
  EXPECT_TRUE(notify.With(overhear::hnHostEvent).empty()) << Describe(notify.notes());
  UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<uintptr_t>(getMsg)));
}

// Without a notification window the hooks post nothing: a post to no window would land in the host's own queue.
TEST_F(Exports, WithoutANotifyWindowNothingIsPostedToTheHostsQueue) {
  OwnWindows w;
  ASSERT_TRUE(api_.InitDLL(nullptr, w.main, w.tree, w.list, w.gate));
  const UINT hookMessage = RegisterWindowMessageA("RetracerWMessage");
  DestroyWindow(w.tree);  // a CBT event: the folder tree's end
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, hookMessage, hookMessage, PM_REMOVE));
  EXPECT_TRUE(api_.UnhookDLL());
}

// A process whose block cannot be created: the library loads without a word (it may be loading inside the
// host, where a message box would run a modal loop in the user's mail client) and every export still answers.
TEST(ExportsWithoutTheBlock, LoadSilentlyAndAnswerAsDocumented) {
  e2e::Process probe(e2e::BinDir() + "HOOK_NOBLOCK_PROBE.EXE", "\"" + LibraryPath() + "\"");
  ASSERT_TRUE(probe.started());
  HWND box = nullptr;
  e2e::WaitUntil([&] {
    box = e2e::FindTopWindow("#32770", nullptr, probe.id());
    return box || !probe.Running();
  });
  EXPECT_EQ(box, nullptr) << e2e::MessageBoxText(box);
  if (box) e2e::ClickDialogButton(box, IDOK);
  DWORD code = 0;
  ASSERT_TRUE(probe.WaitExit(10000, &code));
  if (code == 3) GTEST_SKIP() << "another process holds the shared block";
  // The probe's exit code has one bit for each answer that was not as documented.
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace hooktest
