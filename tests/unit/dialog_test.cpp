// The dialog layer against the system's own dialogs and controls: the modal flag held by RunModal, OK and
// Cancel, the control helpers, the tree view's moves, label editing and drop target, the tab pages, and the
// input box and dialogs shown through the program's prompts, with a user acting on what shows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/prompts_win.h"
#include "resources/resource_ids.h"
#include "tests/unit/dialog_test_ids.h"
#include "win/dialog.h"
#include "win/flat_button.h"
#include "win/tree_view.h"

namespace retracer {
namespace {

constexpr UINT kRunScript = WM_APP + 1;

void Press(HWND dialog, int button) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

class DialogLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
  }
};

// The test dialog: once it shows, it runs the test's script on itself and then closes with Cancel (unless
// the script leaves the closing to the messages it posted).
class ScriptedDialog : public win::ModalDialog {
 public:
  explicit ScriptedDialog(std::function<void(ScriptedDialog&)> script)
      : ModalDialog(IDD_TEST_DIALOG), script_(std::move(script)) {}
  using DialogBase::SetResult;
  using ModalDialog::End;

  win::TreeView tree;
  win::TabPages tabs;
  std::function<bool(NMHDR&)> onNotify;
  int reads = 0;
  int refusals = 0;  // ReadControls refuses this many times
  bool cancelAfterScript = true;

 protected:
  bool OnInit() override {
    tree.Attach(Item(IDC_TEST_TREE));
    tabs.Attach(hwnd(), Item(IDC_TEST_TAB));
    PostMessageA(hwnd(), kRunScript, 0, 0);
    return true;
  }
  bool ReadControls() override {
    ++reads;
    return refusals-- <= 0;
  }
  bool OnNotify(NMHDR& header) override { return onNotify ? onNotify(header) : false; }
  INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != kRunScript) return ModalDialog::OnMessage(msg, wParam, lParam);
    script_(*this);
    if (cancelAfterScript) End(IDCANCEL);
    return TRUE;
  }

 private:
  std::function<void(ScriptedDialog&)> script_;
};

// A page that refuses its controls when told to.
class Page : public win::DialogPage {
 public:
  explicit Page(int templateId) : DialogPage(templateId) {}
  bool refuse = false;
  bool ReadControls() override { return !refuse; }
};

// A user: once the dialog with the caption shows, acts on it. A timer of this thread, run by the dialog's own
// message loop, looks for it.
class User {
 public:
  User(std::string caption, std::function<void(HWND)> act) : caption_(std::move(caption)), act_(std::move(act)) {
    users_.push_back(this);
    timer_ = SetTimer(nullptr, 0, 20, &Tick);
  }
  ~User() {
    KillTimer(nullptr, timer_);
    std::erase(users_, this);
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    for (User* user : users_) {
      if (user->timer_ != timer || user->done_) continue;
      HWND dialog = FindWindowA("#32770", user->caption_.c_str());
      DWORD process = 0;
      if (dialog) GetWindowThreadProcessId(dialog, &process);
      if (!dialog || process != GetCurrentProcessId() || !IsWindowVisible(dialog)) return;
      user->done_ = true;
      user->act_(dialog);
      return;
    }
  }

  static inline std::vector<User*> users_;
  std::string caption_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  bool done_ = false;
};

// Whether a page is the one shown (the modal dialog itself appears only once its queue runs dry).
bool Shown(HWND page) { return (GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string TextOf(HWND control) {
  char text[256] = {};
  GetWindowTextA(control, text, sizeof text);
  return text;
}

TEST_F(DialogLayer, RunModalHoldsTheModalFlagAndOkWaitsForTheControlsToBeRead) {
  for (const bool before : {false, true}) {
    bool modalActive = before;
    bool during = false;
    ScriptedDialog dialog([&](ScriptedDialog& d) {
      during = modalActive;
      Press(d.hwnd(), IDOK);  // refused by ReadControls: the dialog stays
      Press(d.hwnd(), IDOK);
    });
    dialog.refusals = 1;
    dialog.cancelAfterScript = false;
    EXPECT_EQ(win::RunModal(dialog, nullptr, modalActive), IDOK);
    EXPECT_TRUE(during);
    EXPECT_EQ(modalActive, before);
    EXPECT_EQ(dialog.reads, 2);
  }
}

TEST_F(DialogLayer, TheControlHelpersReadWhatTheySet) {
  ScriptedDialog dialog([](ScriptedDialog& d) {
    d.SetText(IDC_TEST_EDIT, "caf\xE9");
    EXPECT_EQ(d.Text(IDC_TEST_EDIT), "caf\xE9");
    d.SetCheck(IDC_TEST_CHECK, true);
    EXPECT_TRUE(d.Checked(IDC_TEST_CHECK));
    d.SetRadio(IDC_TEST_RADIO_FIRST, IDC_TEST_RADIO_LAST, 2);
    EXPECT_EQ(d.RadioIndex(IDC_TEST_RADIO_FIRST, IDC_TEST_RADIO_LAST), 2);
    d.SetRadio(IDC_TEST_RADIO_FIRST, IDC_TEST_RADIO_LAST, -1);
    EXPECT_EQ(d.RadioIndex(IDC_TEST_RADIO_FIRST, IDC_TEST_RADIO_LAST), -1);
    d.SetComboItems(IDC_TEST_COMBO, {"(none)", "BackSpace", "Tab"});
    EXPECT_EQ(d.ComboIndex(IDC_TEST_COMBO), -1);
    d.SetComboIndex(IDC_TEST_COMBO, 2);
    EXPECT_EQ(d.ComboIndex(IDC_TEST_COMBO), 2);
    d.Enable(IDC_TEST_CHECK, false);
    EXPECT_FALSE(d.Enabled(IDC_TEST_CHECK));
    EXPECT_TRUE(d.Checked(IDC_TEST_CHECK));  // a disabled box keeps its check
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
}

TEST_F(DialogLayer, ATreeMovesWholeBranchesAndAnswersItsNotifications) {
  ScriptedDialog dialog([](ScriptedDialog& d) {
    win::TreeView& t = d.tree;
    const HTREEITEM root = t.Add(TVI_ROOT, "Bookmark", 0, 1, -1);
    const HTREEITEM work = t.Add(root, "Work", 2, 3, 1);
    t.Add(work, "first", 4, 5, 2);
    t.Add(work, "second", 4, 5, 3);
    const HTREEITEM last = t.Add(root, "last", 4, 5, 4);
    t.ExpandAll(root, true);
    EXPECT_EQ(t.Level(root), 0);
    EXPECT_EQ(t.Level(t.FirstChild(work)), 2);

    // Work goes after "last", with its branch in order; its data and open state go with it.
    const HTREEITEM moved = t.Move(work, root, last);
    EXPECT_EQ(t.FirstChild(root), last);
    EXPECT_EQ(t.NextSibling(last), moved);
    EXPECT_EQ(t.Data(moved), 1);
    const HTREEITEM first = t.FirstChild(moved);
    EXPECT_EQ(t.Text(first), "first");
    EXPECT_EQ(t.Data(first), 2);
    EXPECT_EQ(t.Text(t.NextSibling(first)), "second");
    EXPECT_EQ(t.Count(), 5);
    // Into its own branch: nothing moves.
    EXPECT_EQ(t.Move(moved, first, TVI_LAST), moved);
    EXPECT_EQ(t.Parent(first), moved);
    EXPECT_EQ(t.Count(), 5);

    // Label editing: the dialog refuses it for the root through the notification's result.
    d.onNotify = [&](NMHDR& h) {
      if (h.code != static_cast<UINT>(TVN_BEGINLABELEDITA)) return false;
      d.SetResult(reinterpret_cast<NMTVDISPINFOA&>(h).item.hItem == root ? TRUE : FALSE);
      return true;
    };
    t.EditLabel(root);
    EXPECT_EQ(SendMessageA(t.hwnd(), TVM_GETEDITCONTROL, 0, 0), 0);
    t.EditLabel(first);
    EXPECT_NE(SendMessageA(t.hwnd(), TVM_GETEDITCONTROL, 0, 0), 0);
    SendMessageA(t.hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    d.onNotify = nullptr;

    // A drag of "second" over "last" drops on "last".
    NMTREEVIEWA begin{};
    begin.itemNew.hItem = t.NextSibling(first);
    t.BeginDrag(begin);
    EXPECT_TRUE(t.Dragging());
    const RECT r = t.LabelRect(last);
    POINT over{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(t.hwnd(), &over);
    EXPECT_EQ(t.DragOver(over), last);
    EXPECT_EQ(t.EndDrag(), last);
    EXPECT_FALSE(t.Dragging());
  });
  dialog.DoModal(nullptr);
}

TEST_F(DialogLayer, TabPagesShowOnePageAtATimeAndAPageThatRefusesIsShown) {
  Page a(IDD_TEST_PAGE_A), b(IDD_TEST_PAGE_B);
  ScriptedDialog dialog([&](ScriptedDialog& d) {
    ASSERT_TRUE(d.tabs.Add("Settings", a));
    ASSERT_TRUE(d.tabs.Add("Keys", b));
    EXPECT_EQ(d.tabs.Selected(), 0);
    EXPECT_TRUE(Shown(a.hwnd()));
    EXPECT_FALSE(Shown(b.hwnd()));
    // The user picks the second tab: the tab control reports it to the dialog.
    SendMessageA(d.Item(IDC_TEST_TAB), TCM_SETCURSEL, 1, 0);
    NMHDR change{d.Item(IDC_TEST_TAB), IDC_TEST_TAB, static_cast<UINT>(TCN_SELCHANGE)};
    EXPECT_TRUE(d.tabs.OnNotify(change));
    EXPECT_FALSE(Shown(a.hwnd()));
    EXPECT_TRUE(Shown(b.hwnd()));
    d.tabs.Select(0);
    b.refuse = true;
    EXPECT_FALSE(d.tabs.ReadControls());
    EXPECT_EQ(d.tabs.Selected(), 1);
    EXPECT_TRUE(Shown(b.hwnd()));
    // The pages' controls are the pages' own.
    b.SetText(IDC_TEST_PAGE_B_EDIT, "typed");
    EXPECT_EQ(b.Text(IDC_TEST_PAGE_B_EDIT), "typed");
  });
  dialog.DoModal(nullptr);
}

TEST_F(DialogLayer, TheInputBoxStartsFromItsTextAndGivesWhatWasTyped) {
  bool modalActive = false;
  WindowPrompts prompts(modalActive);
  std::string shown, prompt;
  {
    User user("Date correction", [&](HWND box) {
      shown = TextOf(GetDlgItem(box, IDC_INPUT_TEXT));
      prompt = TextOf(GetDlgItem(box, IDC_INPUT_PROMPT));
      SetDlgItemTextA(box, IDC_INPUT_TEXT, " Tue, 1 Jan 2002 10:00:00 +0900");
      Press(box, IDOK);
    });
    EXPECT_EQ(prompts.InputBox("Date correction", "Please enter a new date field", "Mon, 31 Dec 2001"),
              " Tue, 1 Jan 2002 10:00:00 +0900");
  }
  EXPECT_EQ(shown, "Mon, 31 Dec 2001");
  EXPECT_EQ(prompt, "Please enter a new date field");
  EXPECT_FALSE(modalActive);
  {
    User user("New folder - Retracer", [](HWND box) {
      SetDlgItemTextA(box, IDC_INPUT_TEXT, "Work");
      Press(box, IDCANCEL);
    });
    EXPECT_EQ(prompts.InputBox("New folder - Retracer", "Please enter a new folder name.", ""), std::nullopt);
  }
}

// A dialog of the program on its model, as a coming feature registers one.
struct NameModel : DialogModel {
  std::string name;
};

class NameDialog : public win::ModalDialog {
 public:
  explicit NameDialog(NameModel& model) : ModalDialog(IDD_TEST_DIALOG), model_(model) {}

 protected:
  bool OnInit() override {
    SetText(IDC_TEST_EDIT, model_.name);
    return true;
  }
  bool ReadControls() override {
    model_.name = Text(IDC_TEST_EDIT);
    return true;
  }

 private:
  NameModel& model_;
};

struct UnknownModel : DialogModel {};

// A dialog that asks before it closes, as the bookmark editor asks before it deletes.
struct AskingModel : DialogModel {
  Prompts* prompts = nullptr;
  int answer = 0;
};

class AskingDialog : public win::ModalDialog {
 public:
  explicit AskingDialog(AskingModel& model) : ModalDialog(IDD_TEST_DIALOG), model_(model) {}

 protected:
  bool ReadControls() override {
    model_.answer = model_.prompts->ShowMessageBox("Really delete?", "Confirm - Retracer", 0, kMbYesNo);
    return true;
  }

 private:
  AskingModel& model_;
};

TEST_F(DialogLayer, PromptsRunTheDialogRegisteredForAModelAndRefuseAnUnknownOne) {
  bool modalActive = false;
  WindowPrompts prompts(modalActive);
  prompts.RegisterDialog<NameDialog, NameModel>();
  NameModel model;
  model.name = "before";
  std::string shown;
  {
    User user("Dialog layer test", [&](HWND dialog) {
      shown = TextOf(GetDlgItem(dialog, IDC_TEST_EDIT));
      SetDlgItemTextA(dialog, IDC_TEST_EDIT, "after");
      Press(dialog, IDOK);
    });
    EXPECT_EQ(prompts.RunDialog(model), kIdOk);
  }
  EXPECT_EQ(shown, "before");
  EXPECT_EQ(model.name, "after");
  EXPECT_FALSE(modalActive);
  UnknownModel unknown;
  EXPECT_THROW(prompts.RunDialog(unknown), std::logic_error);
}

TEST_F(DialogLayer, WhatADialogAsksWhileItIsUpBelongsToIt) {
  bool modalActive = false;
  WindowPrompts prompts(modalActive);
  prompts.RegisterDialog<AskingDialog, AskingModel>();
  AskingModel model;
  model.prompts = &prompts;
  HWND dialogShown = nullptr, boxOwner = nullptr;
  bool modalDuringBox = false;
  User user("Dialog layer test", [&](HWND dialog) {
    dialogShown = dialog;
    Press(dialog, IDOK);
  });
  User answer("Confirm - Retracer", [&](HWND box) {
    boxOwner = GetWindow(box, GW_OWNER);
    modalDuringBox = modalActive;
    Press(box, IDYES);
  });
  EXPECT_EQ(prompts.RunDialog(model), kIdOk);
  EXPECT_EQ(model.answer, kIdYes);
  EXPECT_NE(dialogShown, nullptr);
  EXPECT_EQ(boxOwner, dialogShown);
  EXPECT_TRUE(modalDuringBox);
  EXPECT_FALSE(modalActive);  // the box gave back the flag the dialog held, the dialog the one before
}

// A flat button on a window of its own: a quick second click arrives as a double click, and is a click.
TEST(FlatButtonClicks, TheSecondPressOfADoubleClickIsAClickToo) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  win::FlatButton button;
  ASSERT_TRUE(button.CreateButton(parent, 0, 0, 26, 26, nullptr));
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  const LPARAM inside = MAKELPARAM(5, 5);
  for (UINT press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
    SendMessageA(button.hwnd(), press, MK_LBUTTON, inside);
    SendMessageA(button.hwnd(), WM_LBUTTONUP, 0, inside);
  }
  EXPECT_EQ(clicks, 2);
  DestroyWindow(parent);
}

}  // namespace
}  // namespace retracer
