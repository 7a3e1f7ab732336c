// The preferences dialog against the system's controls: what it shows for stored settings, the rules that
// enable its controls, its two questions and its two action buttons, and what OK and Cancel give back. A
// script runs on the dialog once it shows, as a user acting on it would, with the questions answered from a
// script too.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "preferences/setting_win.h"
#include "resources/resource_ids.h"
#include "tests/support/fake_prompts.h"

namespace retracer {
namespace {

using testing::FakePrompts;

// Runs the dialog over `settings`; `script` acts on it once it shows and returns the button that ends it.
struct DialogRun {
  PreferencesModel model;
  FakePrompts prompts;
  int backupRuns = 0;
  std::vector<int> helpTopics;
  INT_PTR result = 0;

  explicit DialogRun(const TRetracerSettings& settings) {
    model.settings = settings;
    model.deleteBackupFiles = [this] { ++backupRuns; };
    model.openHelp = [this](int topic) { helpTopics.push_back(topic); };
  }

  void Show(const std::function<int(HWND)>& script) {
    current = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTimer);
    TRetracerSetForm dialog(model, prompts);
    result = dialog.DoModal(nullptr);
    KillTimer(nullptr, timer);
  }

  // The script, run by a timer of the dialog's own message loop once the dialog shows.
  static inline const std::function<int(HWND)>* current = nullptr;
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowA(nullptr, "Retracer Preferences");
    if (!dialog || !IsWindowVisible(dialog) || !current) return;
    KillTimer(nullptr, id);
    const std::function<int(HWND)>* script = std::exchange(current, nullptr);
    const int button = (*script)(dialog);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
};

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
HWND Control(HWND dialog, int id) {
  IdSearch s{id, nullptr};
  EnumChildWindows(dialog, MatchId, reinterpret_cast<LPARAM>(&s));
  return s.found;
}
bool Checked(HWND dialog, int id) { return SendMessageA(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Control(dialog, id)) != 0; }
void Click(HWND dialog, int id) { SendMessageA(Control(dialog, id), BM_CLICK, 0, 0); }
int KeyItem(HWND dialog, int row) {
  return static_cast<int>(SendMessageA(Control(dialog, IDC_KEY_COMBO0 + row), CB_GETCURSEL, 0, 0));
}
// A key picked as the list box would: the selection, then the notification to its page.
void PickKey(HWND dialog, int row, int item) {
  HWND combo = Control(dialog, IDC_KEY_COMBO0 + row);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(IDC_KEY_COMBO0 + row, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}
std::string FieldText(HWND dialog, int id) {
  char text[32] = {};
  GetWindowTextA(Control(dialog, id), text, sizeof text);
  return text;
}

class PreferencesDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
  }
};

TEST_F(PreferencesDialog, StoredValuesShowBroughtIntoRangeAndOkStoresThemSo) {
  TRetracerSettings s;
  s.Position = 3;
  s.AutoChangeStartHour = 25;
  s.AutoChangeEndMinute = -4;
  s.UseThreadRepair = false;
  s.UseThreadNoDialog = true;
  s.Keys = {0x125, 0x127, 0x1AD, 0x100, 0, 0x658, 0x170, 7, 8, 9, 10, 11, 12, 13, 14, 0xFFFF};
  DialogRun run(s);
  run.Show([](HWND d) {
    EXPECT_TRUE(Checked(d, IDC_POSITION_LAST));
    EXPECT_EQ(FieldText(d, IDC_START_HOUR), "23");
    EXPECT_EQ(FieldText(d, IDC_END_MINUTE), "0");
    // A dependent option stored on while thread correction is off shows off and disabled.
    EXPECT_FALSE(Checked(d, IDC_NOT_SHOW_DIALOG));
    EXPECT_FALSE(Enabled(d, IDC_NOT_SHOW_DIALOG));
    EXPECT_FALSE(Enabled(d, IDC_KEY_COMBO0 + kcThreadCorrection));
    EXPECT_FALSE(Enabled(d, IDC_SHIFT_CHECK0 + kcThreadCorrection));
    // Key rows: Alt+Left; a key the list lacks shows no item; "(none)" with Alt keeps the box, disabled.
    EXPECT_EQ(KeyItem(d, kcBack), 9);
    EXPECT_TRUE(Checked(d, IDC_ALT_CHECK0 + kcBack));
    EXPECT_TRUE(Enabled(d, IDC_ALT_CHECK0 + kcBack));
    EXPECT_EQ(KeyItem(d, kcReferenceJump), -1);
    EXPECT_TRUE(Enabled(d, IDC_ALT_CHECK0 + kcReferenceJump));
    EXPECT_EQ(KeyItem(d, kcAddBookmark), 0);
    EXPECT_TRUE(Checked(d, IDC_ALT_CHECK0 + kcAddBookmark));
    EXPECT_FALSE(Enabled(d, IDC_ALT_CHECK0 + kcAddBookmark));
    EXPECT_EQ(SendMessageA(Control(d, IDC_KEY_COMBO0), CB_GETCOUNT, 0, 0), 90);
    return IDOK;
  });
  ASSERT_EQ(run.result, IDOK);
  const TRetracerSettings& out = run.model.settings;
  EXPECT_EQ(out.Position, 2);
  EXPECT_EQ(out.AutoChangeStartHour, 23);
  EXPECT_EQ(out.AutoChangeEndMinute, 0);
  EXPECT_FALSE(out.UseThreadNoDialog);
  EXPECT_EQ(out.Keys, (KeySlots{0x125, 0x127, 0x1AD, 0x100, 0, 0x658, 0x170, 7, 8, 9, 10, 11, 12, 13, 14, 0xFFFF}));
  EXPECT_TRUE(run.prompts.asked.empty());
}

TEST_F(PreferencesDialog, TheEnablingRulesFollowTheBoxes) {
  TRetracerSettings s;
  s.UseThreadRepair = true;
  s.UseRepairDate = s.UseEditProperty = true;
  s.Position = -2;
  DialogRun run(s);
  run.Show([](HWND d) {
    EXPECT_EQ(SendMessageA(Control(d, IDC_POSITION_FIRST), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(Checked(d, IDC_POSITION_FIRST + 1) || Checked(d, IDC_POSITION_LAST));
    // Thread correction off: its options and key row are disabled, their checks stay.
    EXPECT_TRUE(Enabled(d, IDC_USE_REPAIR_DATE));
    Click(d, IDC_USE_THREAD);
    EXPECT_FALSE(Enabled(d, IDC_USE_REPAIR_DATE));
    EXPECT_FALSE(Enabled(d, IDC_USE_EDIT_PROP));
    EXPECT_FALSE(Enabled(d, IDC_KEY_COMBO0 + kcThreadCorrection));
    EXPECT_TRUE(Checked(d, IDC_USE_REPAIR_DATE));
    // The time fields follow the switch; the folder option the account option.
    EXPECT_FALSE(Enabled(d, IDC_START_MINUTE));
    Click(d, IDC_AUTO_CHANGE);
    EXPECT_TRUE(Enabled(d, IDC_START_MINUTE) && Enabled(d, IDC_END_HOUR_SPIN));
    EXPECT_TRUE(Enabled(d, IDC_MARK_SHOW_FOLDER));
    Click(d, IDC_MARK_SHOW_ACCOUNT);
    EXPECT_FALSE(Enabled(d, IDC_MARK_SHOW_FOLDER));
    // A key row's modifiers follow its box: "(none)" disables them and keeps their checks.
    PickKey(d, kcNext, 0);
    EXPECT_FALSE(Enabled(d, IDC_ALT_CHECK0 + kcNext));
    EXPECT_TRUE(Checked(d, IDC_ALT_CHECK0 + kcNext));
    PickKey(d, kcEditBookmark, 78);  // F1
    EXPECT_TRUE(Enabled(d, IDC_CTRL_CHECK0 + kcEditBookmark));
    Click(d, IDC_CTRL_CHECK0 + kcEditBookmark);
    return IDOK;
  });
  ASSERT_EQ(run.result, IDOK);
  const TRetracerSettings& out = run.model.settings;
  EXPECT_EQ(out.Position, -1);
  EXPECT_FALSE(out.UseThreadRepair);
  EXPECT_TRUE(out.UseRepairDate && out.UseEditProperty);  // as they stood
  EXPECT_TRUE(out.UseAutoChange);
  EXPECT_FALSE(out.BookmarkShowAccount);
  EXPECT_EQ(out.Keys[kcNext], 0x100);
  EXPECT_EQ(out.Keys[kcEditBookmark], 0x270);
}

TEST_F(PreferencesDialog, CancelGivesNothingBackButTheCleanUpHasRun) {
  const TRetracerSettings s;
  DialogRun run(s);
  run.prompts.AnswerBox(kIdNo);
  run.prompts.AnswerBox(kIdYes);
  run.Show([&](HWND d) {
    Click(d, IDC_WIN_LOCK);
    Click(d, IDC_DELETE_RBK);  // No
    Click(d, IDC_DELETE_RBK);  // Yes
    PickKey(d, kcBack, 0);
    return IDCANCEL;
  });
  EXPECT_EQ(run.result, IDCANCEL);
  EXPECT_EQ(run.model.settings, s);
  EXPECT_EQ(run.backupRuns, 1);
  ASSERT_EQ(run.prompts.asked.size(), 2u);
  EXPECT_EQ(run.prompts.asked[0].text, "#65317");
  EXPECT_EQ(run.prompts.asked[0].caption, "#65316");
  EXPECT_EQ(run.prompts.asked[0].flags, kMbYesNo | kMbIconQuestion);
}

TEST_F(PreferencesDialog, CheckingTheShutdownCleanUpAsksAndNoUnchecksIt) {
  TRetracerSettings s;
  DialogRun run(s);
  run.prompts.AnswerBox(kIdNo);
  run.prompts.AnswerBox(kIdYes);
  run.prompts.AnswerBox(kIdNo);
  run.Show([](HWND d) {
    Click(d, IDC_AUTO_DELETE_RBK);  // No
    EXPECT_FALSE(Checked(d, IDC_AUTO_DELETE_RBK));
    Click(d, IDC_AUTO_DELETE_RBK);  // Yes
    EXPECT_TRUE(Checked(d, IDC_AUTO_DELETE_RBK));
    Click(d, IDC_AUTO_DELETE_RBK);  // unchecking asks nothing
    Click(d, IDC_AUTO_DELETE_RBK);  // checking again asks again: No
    return IDOK;
  });
  ASSERT_EQ(run.prompts.asked.size(), 3u);
  EXPECT_EQ(run.prompts.asked[0].text, "#65318");
  EXPECT_FALSE(run.model.settings.AutoDeleteRBKFile);

  // Stored on: filling the dialog asks nothing.
  s.AutoDeleteRBKFile = true;
  DialogRun stored(s);
  stored.Show([](HWND d) {
    EXPECT_TRUE(Checked(d, IDC_AUTO_DELETE_RBK));
    return IDOK;
  });
  EXPECT_TRUE(stored.prompts.asked.empty());
  EXPECT_TRUE(stored.model.settings.AutoDeleteRBKFile);
}

TEST_F(PreferencesDialog, HelpOpensThePagesTopicAndF1OnTheLockBoxItsOwn) {
  DialogRun run{TRetracerSettings{}};
  run.Show([](HWND d) {
    Click(d, IDC_PREF_HELP);
    HWND tab = Control(d, IDC_PREF_TAB);
    SendMessageA(tab, TCM_SETCURSEL, 3, 0);
    NMHDR change{tab, IDC_PREF_TAB, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(d, WM_NOTIFY, IDC_PREF_TAB, reinterpret_cast<LPARAM>(&change));
    EXPECT_TRUE(IsWindowVisible(Control(d, IDC_DELETE_RBK)));
    Click(d, IDC_PREF_HELP);
    HELPINFO help{sizeof help, HELPINFO_WINDOW, IDC_WIN_LOCK, Control(d, IDC_WIN_LOCK), 0, {0, 0}};
    SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return IDCANCEL;
  });
  EXPECT_EQ(run.helpTopics, (std::vector<int>{17, 20, 40}));
}

}  // namespace
}  // namespace retracer
