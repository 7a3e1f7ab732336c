// Retracer beside the stand-in host: it attaches, docks by its settings, follows the host when it is
// minimised, restored, closed and started again, and does not attach to an incomplete set of windows.
#include <gtest/gtest.h>

#include "tests/e2e/hostsim_client.h"
#include "tests/e2e/retracer_install.h"

namespace e2e {
namespace {

// A host and Retracer, installed with the given settings file. The installation goes last: the host keeps
// the hook library loaded until it ends.
struct Pair {
  explicit Pair(const std::string& ini, const HostSimOptions& options = {}) : host(options) {
    WriteFileBytes(inst.ini(), ini);
    retracer = inst.Start();
    form = MainFormOf(retracer);
  }
  Installation inst;
  HostSim host;
  Process retracer;
  HWND form = nullptr;
};

// Retracer started on its own, waiting for a host.
struct Waiting {
  explicit Waiting(const std::string& ini) {
    WriteFileBytes(inst.ini(), ini);
    retracer = inst.Start();
    form = MainFormOf(retracer);
  }
  Installation inst;
  Process retracer;
  HWND form = nullptr;
};

TEST(Attach, DocksByItsPositionAndButtonLayout) {
  struct Case {
    const char* ini;
    int width;
    const char* dockedTo;  // the host control it docks beside; nullptr: free
  } cases[] = {
      {"[Retracer]\r\nPosition=1\r\n", 88, "toolbar1"},
      {"[Retracer]\r\nPosition=1\r\nUseThreadRepair=1\r\n", 114, "toolbar1"},
      {"[Retracer]\r\nPosition=2\r\n", 88, "mailinfo"},
      {"[Retracer]\r\nPosition=2\r\nUseThreadRepair=1\r\n", 114, "mailinfo"},
      {"[Retracer]\r\nPosition=0\r\nPosX=300\r\nPosY=500\r\n", 88, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    Pair pair(c.ini);
    ASSERT_TRUE(pair.host.ready());
    ASSERT_NE(pair.form, nullptr);
    ASSERT_TRUE(WaitShown(pair.form));
    int x = 300, y = 500;
    if (c.dockedTo) {
      const RECT r = WindowRect(pair.host.Window(c.dockedTo));
      // Beside the first toolbar: 35 pixels in from its right edge, 7 down; beside "MAILINFO": left of it.
      x = std::string(c.dockedTo) == "toolbar1" ? r.right - c.width - 35 : r.left - c.width;
      y = std::string(c.dockedTo) == "toolbar1" ? r.top + 7 : r.top;
    }
    EXPECT_TRUE(WaitAt(pair.form, x, y)) << WindowRect(pair.form).left << "," << WindowRect(pair.form).top;
    const RECT self = WindowRect(pair.form);
    EXPECT_EQ(self.right - self.left, c.width);
    EXPECT_EQ(self.bottom - self.top, 26);
    // Once painted, it no longer has a taskbar button of its own.
    EXPECT_TRUE(WaitUntil([&] { return (GetWindowLongA(pair.form, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }, 2000));
  }
}

TEST(Attach, FollowsTheHostMinimisedRestoredAndMoved) {
  Pair pair("[Retracer]\r\nPosition=1\r\n");
  ASSERT_TRUE(pair.host.ready());
  ASSERT_TRUE(WaitShown(pair.form));
  pair.host.Request("window minimize");
  EXPECT_TRUE(WaitHidden(pair.form, 1500));
  pair.host.Request("window restore");
  EXPECT_TRUE(WaitShown(pair.form, 1500));
  pair.host.Request("window move 150 120 900 640");
  const RECT toolbar = WindowRect(pair.host.Window("toolbar1"));
  EXPECT_TRUE(WaitAt(pair.form, toolbar.right - 88 - 35, toolbar.top + 7, 2000));
}

TEST(Attach, TheHostClosedAndStartedAgain) {
  Waiting w("[Retracer]\r\nPosition=1\r\nMine=kept\r\n");
  const Installation& inst = w.inst;
  Process& retracer = w.retracer;
  const HWND form = w.form;
  ASSERT_NE(form, nullptr);
  {
    HostSim host;
    ASSERT_TRUE(host.ready());
    ASSERT_TRUE(WaitShown(form));
    host.Request("window close");
    EXPECT_TRUE(host.process().WaitExit(10000));
    EXPECT_TRUE(WaitHidden(form, 2000));
    // The detach saved the settings.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(inst.ini()).find("Version=3000") != std::string::npos; }, 3000));
    EXPECT_NE(ReadFileBytes(inst.ini()).find("Mine=kept"), std::string::npos);
  }
  EXPECT_TRUE(retracer.Running());
  HostSim again;
  ASSERT_TRUE(again.ready());
  EXPECT_TRUE(WaitShown(form, 2500));
  const RECT toolbar = WindowRect(again.Window("toolbar1"));
  EXPECT_TRUE(WaitAt(form, toolbar.right - 88 - 35, toolbar.top + 7, 2000));
}

TEST(Attach, WithAlwaysStayTheProgramEndsWithTheHost) {
  Pair pair("[Retracer]\r\nAlwaysStay=1\r\n");
  ASSERT_TRUE(pair.host.ready());
  ASSERT_TRUE(WaitShown(pair.form));
  pair.host.Request("window close");
  DWORD code = 99;
  EXPECT_TRUE(pair.retracer.WaitExit(5000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_NE(ReadFileBytes(pair.inst.ini()).find("Version=3000"), std::string::npos);
}

TEST(Attach, AnIncompleteSetOfHostWindowsIsNotAttachedUntilTheControlAppears) {
  for (const char* control : {"tree", "list", "toolbar", "mailinfo", "mdi", "labels", "subjectlabel"}) {
    SCOPED_TRACE(control);
    Pair pair("[Retracer]\r\nPosition=1\r\n", HostSimOptions{"sample-en", std::string("/missing ") + control});
    ASSERT_TRUE(pair.host.ready());
    ASSERT_NE(pair.form, nullptr);
    EXPECT_FALSE(WaitShown(pair.form, 2500));
    bool ok = false;
    pair.host.Request(std::string("add ") + control, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(WaitShown(pair.form, 2500));
  }
}

// The colour on the screen at the centre of a window (what the user sees there).
COLORREF ScreenColourAt(HWND hwnd) {
  const RECT r = WindowRect(hwnd);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return c;
}

TEST(Attach, StartedBeforeTheHostItShowsAboveTheHostsToolbar) {
  Waiting w("[Retracer]\r\nPosition=1\r\n");
  const HWND form = w.form;
  ASSERT_NE(form, nullptr);
  HostSim host;
  ASSERT_TRUE(host.ready());
  ASSERT_TRUE(WaitShown(form));
  const HWND grip = ChildrenOfClass(form, "TRetracerPanel").at(0);
  EXPECT_TRUE(WaitUntil([&] { return ScreenColourAt(grip) == GetSysColor(COLOR_ACTIVECAPTION); }, 3000));
}

}  // namespace
}  // namespace e2e
