// Retracer's own window beside the host: the grip drags it unless it is locked, its menu opens the About
// box, and a click on it leaves the keyboard with the host.
#include <gtest/gtest.h>

#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

void Drag(HWND from, int dx, int dy) {
  const RECT r = WindowRect(from);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  SetCursorPos(x, y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  for (int step = 1; step <= 10; ++step) {
    Sleep(30);
    SetCursorPos(x + dx * step / 10, y + dy * step / 10);
  }
  Sleep(100);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
}

class Free : public Browsing {
 protected:
  void SetUp() override { Start("[Retracer]\r\nPosition=0\r\nPosX=300\r\nPosY=500\r\n"); }
};

class Locked : public Browsing {
 protected:
  void SetUp() override { Start("[Retracer]\r\nPosition=0\r\nPosX=300\r\nPosY=500\r\nLock=1\r\n"); }
};

HWND Grip(HWND form) { return ChildrenOfClass(form, "TRetracerPanel").at(0); }

TEST_F(Free, TheGripDragsTheWindowAndTheNewPlaceIsSaved) {
  ASSERT_TRUE(WaitAt(form_, 300, 500));
  Drag(Grip(form_), 120, -80);
  EXPECT_TRUE(WaitAt(form_, 420, 420, 3000)) << WindowRect(form_).left << "," << WindowRect(form_).top;
  // The host keeps the keyboard.
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000));
  host().Request("window close");
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(inst_.ini()).find("PosX=420\r\nPosY=420") != std::string::npos; }))
      << ReadFileBytes(inst_.ini());
}

TEST_F(Locked, ALockedGripDoesNotMoveTheWindowButHandsTheKeyboardToTheHost) {
  ASSERT_TRUE(WaitAt(form_, 300, 500));
  Drag(Grip(form_), 120, -80);
  Settle();
  EXPECT_TRUE(WaitAt(form_, 300, 500, 500));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000));
}

TEST_F(Browsing, TheAboutBoxShowsBothVersionsAndOpensTheDocument) {
  // Preferences, Edit Bookmark, Reference Jump, a separator, Help, About, Exit.
  ASSERT_TRUE(ChooseFromPopupMenu(Grip(form_), retracer_.id(), "iii-iii", 5));
  HWND box = WaitForMessageBox(retracer_.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "Version Info. - Retracer");
  const std::string text = MessageBoxText(box);
  EXPECT_NE(text.find("Retracer version 3.0.0.0"), std::string::npos) << text;
  EXPECT_NE(text.find("OVERHEAR.DLL version 3.0.0.0"), std::string::npos) << text;
  ASSERT_TRUE(ClickDialogButton(box, IDYES));
  HWND document = nullptr;
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
          if (IsWindowVisible(h) && WindowText(h).find("RETRACER.TXT") != std::string::npos) document = h;
        return document != nullptr;
      },
      15000));
  if (document) PostMessageA(document, WM_CLOSE, 0, 0);

  // Without the document beside the program, Yes says so.
  ASSERT_TRUE(DeleteFileA((inst_.folder() + "RETRACER.TXT").c_str()));
  ASSERT_TRUE(ChooseFromPopupMenu(Grip(form_), retracer_.id(), "iii-iii", 5));
  box = WaitForMessageBox(retracer_.id());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDYES));
  HWND error = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (error = WaitForMessageBox(retracer_.id(), 100)) && error != box; }));
  EXPECT_EQ(MessageBoxText(error), "Unable to locate documents.\nPlease re-install Retracer.");
  ClickDialogButton(error, IDOK);
}

// A menu of Retracer's takes the keyboard as any program's menu does: Down and Enter choose in it, Escape
// closes it, none of these keys reaches the host behind it, and afterwards the keyboard is the host's again.
TEST_F(Browsing, ItsMenusTakeTheKeyboardAndGiveItBackToTheHost) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  const auto openBackMenu = [&] {
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
      ClickWindowCentre(back_, true);
      WaitUntil([&] { return (menu = VisibleMenuOf(retracer_.id())) != nullptr; }, 2500);
    }
    return menu;
  };
  // Presses that reached the host (a release may follow the menu's end, as with any menu).
  const auto hostTookMenuKeys = [&] {
    std::string took;
    for (const HostSim::Key& k : host().Keys())
      if ((k.vk == VK_DOWN || k.vk == VK_RETURN || k.vk == VK_ESCAPE) && k.kind.find("down") != std::string::npos)
        took += " " + k.kind + " " + std::to_string(k.vk) + " " + k.target;
    return took;
  };

  ASSERT_NE(openBackMenu(), nullptr);
  host().Request("clear");
  PressKeys({VK_DOWN});
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return VisibleMenuOf(retracer_.id()) == nullptr; }, 3000)) << "Escape left it open";
  Settle();
  EXPECT_EQ(hostTookMenuKeys(), "");
  EXPECT_EQ(Shown(), "\\Main\\InBox #5");
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000));

  if (!VisibleMenuOf(retracer_.id())) {
    ASSERT_NE(openBackMenu(), nullptr);
    host().Request("clear");
    PressKeys({VK_DOWN});
    PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
    EXPECT_EQ(hostTookMenuKeys(), "");
    // The next key, with nothing done in between, is the host's.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000));
    PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitShows("\\Main\\InBox #3"));
  }
  if (HWND menu = VisibleMenuOf(retracer_.id())) PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The host's Preferences dialog opened and closed: Retracer's window stays above the host, never above every
// other program (a topmost window floats over all of them). Put in the topmost band by someone else while
// the dialog shows, it leaves it again.
TEST_F(Browsing, AroundTheHostsPreferencesItsWindowIsAboveTheHostOnly) {
  const auto topmost = [&] { return (GetWindowLongA(form_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  const auto ordinary = [&] { return !topmost(); };
  for (int round = 0; round < 2; ++round) {
    PostMessageA(host().Window("main"), WM_COMMAND, 0xA716, 0);
    ASSERT_TRUE(host().WaitForState("preferences", "1"));
    ASSERT_TRUE(SyncWithRetracer(form_));
    EXPECT_FALSE(WaitUntil(topmost, 1500)) << "topmost while the dialog shows";
    if (round == 1) {
      SetWindowPos(form_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
      EXPECT_TRUE(WaitUntil(ordinary, 3000)) << "left in the topmost band";
    }
    PostMessageA(host().Window("preferences"), WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(host().WaitForState("preferences", "0"));
    Settle();
    EXPECT_FALSE(WaitUntil(topmost, 1500)) << "topmost after the dialog";
  }
  // Still above the host.
  EXPECT_TRUE(WaitShown(form_));
  HWND above = form_;
  while ((above = GetWindow(above, GW_HWNDPREV)) != nullptr)
    EXPECT_NE(above, host().Window("main")) << "the host is above Retracer's window";
}

TEST_F(Browsing, ExitInTheMenuClosesTheProgramAndSavesItsSettings) {
  ASSERT_TRUE(ChooseFromPopupMenu(Grip(form_), retracer_.id(), "iii-iii", 6));
  EXPECT_TRUE(retracer_.WaitExit(5000));
  EXPECT_NE(ReadFileBytes(inst_.ini()).find("Version=3000"), std::string::npos);
}

TEST_F(Browsing, AClickOnRetracersButtonLeavesTheKeyboardWithTheHost) {
  View("\\Main\\InBox", 1);
  ClickWindowCentre(next_);  // Unread Jump
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == host().Window("main"); }, 3000));
}

}  // namespace
}  // namespace e2e
