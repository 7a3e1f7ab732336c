// The keys and events of the host as Retracer acts on them: the key gate, another program or the search
// window in front, the Help key, wheel redirection and the host's window events.
#include <gtest/gtest.h>

#include "tests/e2e/browsing.h"

#include <commctrl.h>

namespace e2e {
namespace {

TEST_F(Browsing, WhileTheKeyGateIsShownTheHostGetsTheKeysAndNoCommandRuns) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  ASSERT_EQ(host().Request("gate show"), "");
  host().Request("clear");
  PressInHost({VK_MENU, VK_LEFT});
  ASSERT_TRUE(WaitUntil([&] { return HasKey(host().Keys(), VK_LEFT); }));
  Settle();
  EXPECT_NE(Shown(), "\\Main\\InBox #2");
  ASSERT_EQ(host().Request("gate hide"), "");
  host().Request("clear");
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  EXPECT_FALSE(HasKey(host().Keys(), VK_LEFT));
}

// Alt+Left runs Back and leaves the host as it was, out of menu mode: the host's next keys go to its mail list,
// not to its menu bar (where Down would open a menu). A lone Alt still opens the host's menu bar.
TEST_F(Browsing, AnAltChordLeavesTheHostOutOfMenuMode) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  Settle();
  EXPECT_EQ(host().StateOf("menu_loops"), "0");
  PressKeys({VK_DOWN});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #3"));
  EXPECT_EQ(host().StateOf("menu_loops"), "0");

  PressInHost({VK_MENU});
  EXPECT_TRUE(host().WaitForState("menu", "1"));
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(host().WaitForState("menu", "0"));
}

// Retracer killed while attached leaves its hooks with the host (Wine keeps them): the host keeps its keys, and
// the next Retracer's attach does not make every report come twice (one Alt+Left would go back two steps).
TEST_F(Browsing, AKilledRetracerLeavesTheHostItsKeysAndTheNextOneHearsEachKeyOnce) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  PressInHost({VK_MENU, VK_LEFT});
  ASSERT_TRUE(WaitShows("\\Main\\InBox #2"));
  retracer_.Kill();
  host().Request("clear");
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitUntil([&] { return HasKey(host().Keys(), VK_LEFT); }));

  retracer_ = inst_.Start();
  form_ = MainFormOf(retracer_);
  ASSERT_NE(form_, nullptr);
  ASSERT_TRUE(WaitShown(form_));
  WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000);
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  View("\\Main\\InBox", 7);
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #5"));
  Settle();
  EXPECT_EQ(Shown(), "\\Main\\InBox #5");
}

TEST_F(Browsing, WithAnotherProgramInFrontTheKeysAreNeitherReportedNorWithheld) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  // A window of this process, in front.
  HWND other = CreateWindowExA(0, "EDIT", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 600, 300, 120,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(BringToFront(other));
  SetFocus(other);
  PressKeys({VK_MENU, VK_LEFT});
  // This thread's edit control takes the keys (its queue runs dry); the host and Retracer never hear of them.
  ASSERT_TRUE(WaitUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, 3000));
  Settle();
  EXPECT_EQ(Shown(), "\\Main\\InBox #5");
  DestroyWindow(other);
}

TEST_F(Browsing, TheSearchWindowInFrontGetsTheKeyCommands) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  ASSERT_EQ(host().Request("search open report"), "");
  HWND search = host().Window("search");
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(BringToFront(search));
  Settle();
  ASSERT_TRUE(BringToFront(search));  // still in front once the host and Retracer have taken the change
  host().Request("clear");
  PressKeys({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  EXPECT_FALSE(HasKey(host().Keys(), VK_LEFT));
}

// The document window opened by the shell for RETRACER.TXT, of whatever process shows it.
HWND DocumentWindow() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsWindowVisible(h) && WindowText(h).find("RETRACER") != std::string::npos && ClassName(h) != "TRetracerForm")
      return h;
  return nullptr;
}

TEST_F(Browsing, TheHelpKeyOpensTheDocumentWhereNoHelpFileShips) {
  PressInHost({VK_MENU, VK_F1});
  HWND document = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (document = DocumentWindow()) != nullptr; }, 15000));
  if (document) {
    const DWORD pid = ProcessOf(document);
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
      TerminateProcess(h, 0);
      CloseHandle(h);
    }
  }
  EXPECT_FALSE(HasKey(host().Keys(), VK_F1));
}

// The first visible row of the host's list, read from outside.
int TopRow(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); }

// A wheel turn as the host's thread takes it from its queue: addressed to the focused window, with the
// cursor at a point (a queued message carries the cursor position of its posting).
void WheelAt(HWND focused, POINT at) {
  SetCursorPos(at.x, at.y);
  PostMessageA(focused, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 3)),
               MAKELPARAM(at.x, at.y));
}

class Wheel : public Browsing {
 protected:
  void SetUp() override { Start("[Retracer]\r\nMouseWheel=1\r\n"); }
};

TEST_F(Wheel, AWheelGoesToTheHostWindowUnderTheCursorAndNowhereElse) {
  HWND tree = host().Window("tree"), list = host().Window("list");
  ASSERT_TRUE(host().ClickTreeItem("\\Main\\InBox"));
  const RECT lr = WindowRect(list);
  const POINT overList{(lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2};
  ASSERT_EQ(TopRow(list), 0);
  // With the tree focused, a wheel over the list scrolls the list.
  WheelAt(tree, overList);
  EXPECT_TRUE(WaitUntil([&] { return TopRow(list) > 0; }, 3000));
  Settle();
  // Over a window of another program it does nothing.
  const int top = TopRow(list);
  HWND other = CreateWindowExA(WS_EX_TOPMOST, "BUTTON", "", WS_POPUP | WS_VISIBLE, 600, 700, 200, 100, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(POINT{700, 750}) == other; }));
  WheelAt(list, POINT{700, 750});
  Settle();
  EXPECT_EQ(TopRow(list), top);
  DestroyWindow(other);
}

TEST_F(Browsing, WithoutWheelRedirectionTheFocusedWindowTakesTheWheel) {
  HWND tree = host().Window("tree"), list = host().Window("list");
  const RECT lr = WindowRect(list);
  const POINT overList{(lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2};
  WheelAt(tree, overList);
  Settle();
  EXPECT_EQ(TopRow(list), 0);
}

}  // namespace
}  // namespace e2e
