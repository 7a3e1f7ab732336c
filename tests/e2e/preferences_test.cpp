// The preferences dialog driven as a user does, with the mouse and the keyboard; the daily switch of the
// host's mail check through the host's own Preferences dialog; the clean-up of the repair tools' backups on
// demand and at the end of the Windows session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "resources/resource_ids.h"
#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

constexpr char kDialogCaption[] = "Retracer Preferences";

HWND Grip(HWND form) { return ChildrenOfClass(form, "TRetracerPanel").at(0); }

// A descendant of the dialog by its control id.
struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<IdSearch*>(p);
  if (GetDlgCtrlID(h) != s->id) return TRUE;
  s->found = h;
  return FALSE;
}

HWND ControlById(HWND dialog, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(dialog, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Key rows of the dialog.
constexpr int kHelpRow = 6, kThreadRow = 5;

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Fresh text of a field (WM_GETTEXT travels between processes).
std::string FieldText(HWND field) {
  char text[64] = {};
  SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

class Preferences : public Browsing {
 protected:
  // A key slot the dialog does not show, which must come through it unchanged.
  void SetUp() override { Start("[Retracer]\r\nKey9=77\r\n"); }
  // Opens the dialog from the grip's menu (Preferences, a separator, Help, About, Exit).
  HWND Open() {
    if (!ChooseFromPopupMenu(Grip(form_), retracer_.id(), "iii-iii", 0)) return nullptr;
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindTopWindow("#32770", kDialogCaption, retracer_.id())) != nullptr; }, 5000);
    if (dialog) WaitUntil([&] { return IsWindowVisible(dialog) && GetForegroundWindow() == dialog; }, 3000);
    return dialog;
  }
  // Shows a page as a user does with the keyboard: a click on the first tab, then Right.
  ::testing::AssertionResult ShowPage(HWND dialog, int page) {
    static const int markers[] = {IDC_WIN_LOCK, IDC_KEY_COMBO0, IDC_USE_THREAD, IDC_DELETE_RBK};
    const RECT tab = WindowRect(ControlById(dialog, IDC_PREF_TAB));
    ClickAt(tab.left + 12, tab.top + 9);
    for (int i = 0; i < page; ++i) PressKeys({VK_RIGHT});
    if (WaitUntil([&] { return IsWindowVisible(ControlById(dialog, markers[page])) != 0; }, 3000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "page " << page << " does not show";
  }
  void Click(HWND dialog, int id) {
    HWND control = ControlById(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    ClickWindowCentre(control);
  }
  // Picks an item of a key box with the keyboard: the box opened by a click, then keys, then Enter.
  void PickKey(HWND dialog, int row, std::initializer_list<WORD> keys) {
    Click(dialog, IDC_KEY_COMBO0 + row);
    Sleep(200);
    for (WORD k : keys) PressKeys({k});
    PressKeys({VK_RETURN});
  }
  // Types into a time field and leaves it with a click elsewhere.
  void TypeTime(HWND dialog, int id, const std::string& digits, int leaveTo) {
    Click(dialog, id);
    PressKeys({VK_END});
    for (int i = 0; i < 4; ++i) PressKeys({VK_BACK});
    for (char c : digits) PressKeys({static_cast<WORD>(c)});
    Click(dialog, leaveTo);
  }
  // A question of the program over the dialog (the dialog itself is a "#32770" window too).
  HWND WaitForQuestion() {
    HWND box = nullptr;
    WaitUntil([&] {
      box = FindTopWindow("#32770", "Confirm - Retracer", retracer_.id());
      return box && IsWindowVisible(box);
    });
    return box;
  }
  bool Closed(HWND dialog) {
    return WaitUntil([&] { return !IsWindow(dialog); }, 5000);
  }
  std::string Ini() { return ReadFileBytes(inst_.ini()); }
  bool IniHas(const std::string& line) { return Ini().find("\r\n" + line + "\r\n") != std::string::npos; }
  // The user views two mails; Back returns to the first.
  void ViewTwo() {
    View("\\Main\\InBox", 0);
    View("\\Main\\InBox", 2);
  }
};

TEST_F(Preferences, EveryPageChangedByMouseAndKeyboardAppliesOnOkAndIsSaved) {
  ViewTwo();
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Settings: beside the host's "MAILINFO" button, locked, ends with the host, Unread Jump with Ctrl.
  ASSERT_TRUE(ShowPage(dialog, 0));
  Click(dialog, IDC_POSITION_LAST);
  Click(dialog, IDC_WIN_LOCK);
  Click(dialog, IDC_STAY_LAST);
  Click(dialog, IDC_NOSCROLL_LAST);
  Click(dialog, IDC_MARK_SHOW_ACCOUNT);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(ControlById(dialog, IDC_MARK_SHOW_FOLDER)); }, 2000));
  // Keys: Back becomes Ctrl+Left; Help "(none)", whose Alt box stays checked but disabled.
  ASSERT_TRUE(ShowPage(dialog, 1));
  Click(dialog, IDC_ALT_CHECK0);
  Click(dialog, IDC_CTRL_CHECK0);
  PickKey(dialog, kHelpRow, {VK_HOME});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(ControlById(dialog, IDC_ALT_CHECK0 + kHelpRow)); }, 2000));
  EXPECT_TRUE(IsChecked(ControlById(dialog, IDC_ALT_CHECK0 + kHelpRow)));
  // Thread Correction: on, with date correction; its key row follows the box.
  ASSERT_TRUE(ShowPage(dialog, 2));
  EXPECT_FALSE(IsWindowEnabled(ControlById(dialog, IDC_USE_REPAIR_DATE)));
  Click(dialog, IDC_USE_THREAD);
  // The click is handled in Retracer's own time: each enabled state is waited for.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(ControlById(dialog, IDC_USE_REPAIR_DATE)) != 0; }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(ControlById(dialog, IDC_KEY_COMBO0 + kThreadRow)) != 0; }, 2000));
  Click(dialog, IDC_USE_REPAIR_DATE);
  // Misc.: the switch on for a window whose start equals its end (the whole day), a start hour typed as 30;
  // the clean-up at shutdown, agreed to.
  ASSERT_TRUE(ShowPage(dialog, 3));
  EXPECT_FALSE(IsWindowEnabled(ControlById(dialog, IDC_START_HOUR)));
  Click(dialog, IDC_AUTO_CHANGE);
  TypeTime(dialog, IDC_START_HOUR, "30", IDC_START_MINUTE);
  EXPECT_TRUE(WaitUntil([&] { return FieldText(ControlById(dialog, IDC_START_HOUR)) == "23"; }, 2000))
      << FieldText(ControlById(dialog, IDC_START_HOUR));
  TypeTime(dialog, IDC_END_HOUR, "23", IDC_END_MINUTE);
  TypeTime(dialog, IDC_END_MINUTE, "", IDC_START_MINUTE);
  EXPECT_TRUE(WaitUntil([&] { return FieldText(ControlById(dialog, IDC_END_MINUTE)) == "0"; }, 2000));
  host().Request("check never");
  Click(dialog, IDC_AUTO_DELETE_RBK);
  HWND box = WaitForQuestion();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "Confirm - Retracer");
  EXPECT_NE(MessageBoxText(box).find("unable to undo thread corrections"), std::string::npos);
  ASSERT_TRUE(ClickDialogButton(box, IDYES));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_TRUE(IsChecked(ControlById(dialog, IDC_AUTO_DELETE_RBK)));
  Click(dialog, IDOK);
  ASSERT_TRUE(Closed(dialog));

  // At once: the thread button shows, the window docks beside "MAILINFO", the host checks mail every so often.
  const RECT info = WindowRect(host().Window("mailinfo"));
  EXPECT_TRUE(WaitAt(form_, info.left - 114, info.top)) << WindowRect(form_).left << "," << WindowRect(form_).top;
  EXPECT_TRUE(host().WaitForState("check", "every"));
  EXPECT_EQ(host().StateOf("preferences_accepted"), "1");
  // The new Back key works in the host; the old one is the host's again.
  Settle();
  PressInHost({VK_CONTROL, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #0"));

  // Saved when Retracer leaves with the host ("Exit with Becky!").
  host().Request("window close");
  EXPECT_TRUE(retracer_.WaitExit(10000));
  for (const char* line : {"Lock=1", "Position=2", "NoScroll=1", "AlwaysStay=1", "UseThreadRepair=1",
                           "UseThreadNoDialog=0", "UseAutoChange=1", "AutoChangeStartHour=23",
                           "AutoChangeStartMinute=0", "AutoChangeEndHour=23", "AutoChangeEndMinute=0",
                           "BookmarkShowAccount=0", "AutoDeleteRBKFile=1", "UseRepairDate=1", "Key0=549", "Key1=295",
                           "Key6=256", "Key9=77"})
    EXPECT_TRUE(IniHas(line)) << line << "\n" << Ini();
}

TEST_F(Preferences, CancelEscapeAndTheCloseBoxChangeNothing) {
  ViewTwo();
  const std::string before = Ini();
  const RECT place = WindowRect(form_);
  for (const char* way : {"cancel", "escape", "close"}) {
    SCOPED_TRACE(way);
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ShowPage(dialog, 0));
    Click(dialog, IDC_POSITION_FIRST);
    ASSERT_TRUE(ShowPage(dialog, 1));
    Click(dialog, IDC_ALT_CHECK0);
    Click(dialog, IDC_CTRL_CHECK0);
    if (std::string(way) == "cancel") {
      Click(dialog, IDCANCEL);
    } else if (std::string(way) == "escape") {
      PressKeys({VK_ESCAPE});
    } else {
      // The window's close command, as the close box gives it (Wine without a window manager draws no caption
      // for an owned dialog, so the box itself cannot be clicked here).
      PressKeys({VK_MENU, VK_F4});
    }
    ASSERT_TRUE(Closed(dialog));
  }
  const RECT after = WindowRect(form_);
  EXPECT_EQ(after.left, place.left);
  EXPECT_EQ(after.top, place.top);
  // The old Back key still works, the one only tried does nothing.
  Settle();
  PressInHost({VK_CONTROL, VK_LEFT});
  Settle();
  EXPECT_EQ(Shown(), "\\Main\\InBox #2");
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #0"));
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(host().StateOf("preferences_opened"), "0");
}

// The daily switch at the attach, with the stand-in's Preferences dialog driven through its windows.
class MailCheckSwitch : public Browsing {
 protected:
  void SetUp() override {}
  static std::string Window(int startHour, int endHour) {
    return "[Retracer]\r\nUseAutoChange=1\r\nAutoChangeStartHour=" + std::to_string(startHour) +
           "\r\nAutoChangeStartMinute=0\r\nAutoChangeEndHour=" + std::to_string(endHour) +
           "\r\nAutoChangeEndMinute=0\r\n";
  }
  static int HourNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wHour;
  }
  void Check(const std::string& initial, const std::string& ini, const std::string& expected,
             const std::function<void()>& prepare = nullptr) {
    host_ = std::make_unique<HostSim>(HostOptions());
    ASSERT_TRUE(host_->ready());
    host().Request("check " + initial);
    if (prepare) prepare();
    WriteFileBytes(inst_.ini(), ini);
    retracer_ = inst_.Start();
    form_ = MainFormOf(retracer_);
    ASSERT_NE(form_, nullptr);
    EXPECT_TRUE(host().WaitForState("preferences_accepted", "1", 15000)) << Trace();
    EXPECT_EQ(host().StateOf("check"), expected);
    // The host closes its dialog in its own time after taking the click on OK.
    EXPECT_TRUE(host().WaitForState("preferences", "0", 10000));
    // Retracer gives the MDI window back once the host has taken the click on OK.
    EXPECT_TRUE(host().WaitForState("mdi_enabled", "1", 10000));
  }
};

TEST_F(MailCheckSwitch, InsideTheWindowEvery) { Check("never", Window(HourNow(), HourNow()), "every"); }

TEST_F(MailCheckSwitch, OutsideTheWindowNever) {
  const int h = HourNow();
  Check("every", Window((h + 2) % 24, (h + 3) % 24), "never");
}

TEST_F(MailCheckSwitch, ASlowHostsDialogAndPageAreWaitedFor) {
  Check("never", Window(HourNow(), HourNow()), "every", [&] { host().Request("preferences slow 1500"); });
}

TEST_F(MailCheckSwitch, TheHostsDialogTheUserLeftOpenIsUsedAndClosed) {
  Check("every", Window((HourNow() + 2) % 24, (HourNow() + 3) % 24), "never", [&] {
    PostMessageA(host().Window("main"), WM_COMMAND, 42774, 0);
    ASSERT_TRUE(host().WaitForState("preferences", "1"));
  });
  EXPECT_EQ(host().StateOf("preferences_opened"), "1");
}

TEST_F(MailCheckSwitch, ATransferAtTheAttachIsWaitedOutWithoutAQuestion) {
  Check("never", Window(HourNow(), HourNow()), "every", [&] {
    host().Request("transfer start 3000");
    ASSERT_TRUE(host().WaitForState("transfer", "1"));
  });
  EXPECT_EQ(host().StateOf("transfer"), "0");
  EXPECT_EQ(FindTopWindow("#32770", "Confirm - Retracer", retracer_.id()), nullptr);
}

class MailCheckSwitchJapanese : public MailCheckSwitch {
 protected:
  HostSimOptions HostOptions() const override { return {"sample-ja", ""}; }
  void SetUp() override {
    if (GetACP() != 932) {
      if (std::getenv("RETRACER_E2E_JAPANESE")) FAIL() << "the Japanese locale did not take effect";
      GTEST_SKIP() << "needs the Japanese code page";
    }
  }
};

TEST_F(MailCheckSwitchJapanese, InsideTheWindowEveryOutsideNever) {
  Check("never", Window(HourNow(), HourNow()), "every");
  if (HasFatalFailure()) return;
  host_.reset();
  retracer_.WaitExit(5000);
  retracer_.Kill();
  const int h = HourNow();
  Check("every", Window((h + 2) % 24, (h + 3) % 24), "never");
}

// Backups in the host's data folders: which go and which stay.
class BackupCleanup : public Preferences {
 protected:
  void SetUp() override {}
  void Start(const std::string& ini) {
    Browsing::Start(ini);
    if (HasFatalFailure()) return;
    const std::string h = host().home();
    for (const char* dir : {"User0\\InBox\\Attach", "User0\\attach", "User0\\Hidden", "User2\\Sub"})
      retracer::testing::MakeDirectory(h + dir);
    for (const char* f : {"User0\\InBox.rbk", "User0\\Hid.rbk", "User0\\RO.rbk", "User0\\InBox\\Attach\\a.rbk",
                          "User0\\attach\\b.rbk", "User0\\Hidden\\c.rbk", "User2\\Sub\\d.rbk", "User0\\e.rbkx"})
      ASSERT_TRUE(WriteFileBytes(h + f, "x")) << f;
    SetFileAttributesA((h + "User0\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((h + "User0\\Hid.rbk").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((h + "User0\\RO.rbk").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  std::vector<std::string> Left() {
    std::vector<std::string> out;
    for (const char* f : {"User0\\InBox.rbk", "User0\\Hid.rbk", "User0\\RO.rbk", "User0\\InBox\\Attach\\a.rbk",
                          "User0\\attach\\b.rbk", "User0\\Hidden\\c.rbk", "User2\\Sub\\d.rbk", "User0\\e.rbkx"})
      if (GetFileAttributesA((host().home() + f).c_str()) != INVALID_FILE_ATTRIBUTES) out.push_back(f);
    return out;
  }
  void TearDown() override {
    if (host_) SetFileAttributesA((host().home() + "User0\\RO.rbk").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  const std::vector<std::string> kept_ = {"User0\\RO.rbk", "User0\\InBox\\Attach\\a.rbk", "User0\\attach\\b.rbk",
                                          "User0\\Hidden\\c.rbk", "User0\\e.rbkx"};
};

TEST_F(BackupCleanup, OnDemandFromTheMiscPage) {
  Start("[Retracer]\r\n");
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ShowPage(dialog, 3));
  // No: nothing goes.
  Click(dialog, IDC_DELETE_RBK);
  HWND box = WaitForQuestion();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(MessageBoxText(box).find("except for those in \"Attach\" folders"), std::string::npos);
  ASSERT_TRUE(ClickDialogButton(box, IDNO));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(Left().size(), 8u);
  // Yes: the backups go at once, and the dialog stays open; cancelling it keeps them gone.
  Click(dialog, IDC_DELETE_RBK);
  box = WaitForQuestion();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDYES));
  EXPECT_TRUE(WaitUntil([&] { return Left() == kept_; }));
  EXPECT_TRUE(IsWindow(dialog));
  // Each deletion tried is traced, the failed one too.
  for (const char* f : {"User0\\InBox.rbk", "User2\\Sub\\d.rbk", "User0\\RO.rbk"})
    EXPECT_NE(Trace().find("*** " + host().home() + f), std::string::npos) << f << "\n" << Trace();
  Click(dialog, IDCANCEL);
  ASSERT_TRUE(Closed(dialog));
  EXPECT_EQ(Left(), kept_);
}

TEST_F(BackupCleanup, AtTheEndOfTheSessionOnlyWhenSwitchedOn) {
  for (const char* setting : {"0", "1"}) {
    SCOPED_TRACE(setting);
    Start(std::string("[Retracer]\r\nAutoDeleteRBKFile=") + setting + "\r\n");
    if (HasFatalFailure()) return;
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(form_, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_EQ(answer, 1u);
    EXPECT_TRUE(retracer_.WaitExit(10000));
    EXPECT_EQ(Left().size(), setting[0] == '1' ? kept_.size() : 8u);
    // The settings were saved after the clean-up.
    EXPECT_NE(Ini().find("AutoDeleteRBKFile=" + std::string(setting)), std::string::npos);
    TearDown();
    host_.reset();
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Not a check: pictures of the four pages for a person to look at, taken when RETRACER_E2E_SHOTS names a
// folder (on a Japanese system beside the Japanese stand-in).
class PreferencesPictures : public Preferences {
 protected:
  HostSimOptions HostOptions() const override {
    return GetACP() == 932 ? HostSimOptions{"sample-ja", ""} : HostSimOptions{};
  }
  void SetUp() override {
    if (!std::getenv("RETRACER_E2E_SHOTS")) GTEST_SKIP() << "RETRACER_E2E_SHOTS names no folder";
    Preferences::SetUp();
  }
};

TEST_F(PreferencesPictures, FourPages) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  const std::string folder = std::getenv("RETRACER_E2E_SHOTS");
  const std::string language = GetACP() == 932 ? "ja" : "en";
  const RECT r = WindowRect(dialog);
  printf("dialog at %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(ShowPage(dialog, page));
    RedrawWindow(dialog, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(folder + "\\preferences-" + language + "-" + std::to_string(page) + ".bmp"));
  }
  Click(dialog, IDCANCEL);
}

}  // namespace
}  // namespace e2e
