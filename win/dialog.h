// Dialogs from templates of the program's resources: the object is bound to its window on WM_INITDIALOG and
// one virtual OnMessage switches to small named handlers; no exception crosses back into Windows. Each
// dialog keeps its input and output values as fields: OnInit fills the controls, ReadControls copies them
// back when OK is pressed, and the caller reads the fields after RunModal.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace retracer::win {

// What every dialog and dialog page shares: its window and helpers for its controls (by control id).
class DialogBase {
 public:
  DialogBase(const DialogBase&) = delete;
  DialogBase& operator=(const DialogBase&) = delete;
  virtual ~DialogBase() = default;

  HWND hwnd() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  void SetText(int id, const std::string& text);
  std::string Text(int id) const;
  void SetCheck(int id, bool checked);
  bool Checked(int id) const;
  // Radio buttons with consecutive ids: the index of the checked one from `firstId`; -1 checks none.
  void SetRadio(int firstId, int lastId, int index);
  int RadioIndex(int firstId, int lastId) const;  // -1 when none is checked
  // A drop-down list: its items, and the index of the shown one (-1: none).
  void SetComboItems(int id, const std::vector<std::string>& items);
  void SetComboIndex(int id, int index);
  int ComboIndex(int id) const;
  void Enable(int id, bool enabled);
  bool Enabled(int id) const;
  void Show(int id, bool shown);

 protected:
  DialogBase() = default;

  // WM_INITDIALOG goes to OnInit, WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify; a dialog that handles more
  // messages overrides this and calls it for the rest. TRUE: the message was handled.
  virtual INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Fills the controls; false when it has set the focus itself.
  virtual bool OnInit() { return true; }
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  // A control's notification; a notification that wants an answer gets it from SetResult.
  virtual bool OnNotify(NMHDR& /*header*/) { return false; }
  // The result of the message being handled (DWLP_MSGRESULT), such as TRUE to refuse a label edit.
  void SetResult(LRESULT result);

  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND hwnd_ = nullptr;
};

// A modal dialog. OK (the button or Enter) runs OnOK, which closes with IDOK once ReadControls agreed;
// Cancel (the button, Escape or the close box) runs OnCancel.
class ModalDialog : public DialogBase {
 public:
  explicit ModalDialog(int templateId) : templateId_(templateId) {}

  // Shows the dialog and returns its modal result (IDOK, IDCANCEL), or -1 when it could not be created.
  // The program runs its dialogs through RunModal, which holds its modal flag.
  INT_PTR DoModal(HWND owner);

 protected:
  // Copies the controls into the fields; false keeps the dialog open.
  virtual bool ReadControls() { return true; }
  virtual void OnOK();
  virtual void OnCancel() { End(IDCANCEL); }
  bool OnCommand(int id, int code, HWND control) override;
  void End(INT_PTR result) { EndDialog(hwnd(), result); }

 private:
  int templateId_;
};

// Runs a modal dialog while the program's modal flag (FModalActive) is set; the flag's earlier value is
// restored afterwards, also when the dialog ends by an exception.
INT_PTR RunModal(ModalDialog& dialog, HWND owner, bool& modalActive);

// A page of a tab control: a child dialog from a template with the styles DS_CONTROL | WS_CHILD.
class DialogPage : public DialogBase {
 public:
  explicit DialogPage(int templateId) : templateId_(templateId) {}
  bool Create(HWND parent);
  // Copies the page's controls into the fields (the dialog's ReadControls calls it for each page).
  virtual bool ReadControls() { return true; }

 private:
  int templateId_;
};

// The pages of a dialog's tab control: one shown at a time in the tab's display area.
class TabPages {
 public:
  // `tab` is the dialog's tab control; the pages become children of the dialog.
  void Attach(HWND dialog, HWND tab);
  bool Add(const std::string& title, DialogPage& page);
  void Select(int index);
  int Selected() const;
  // The dialog passes its notifications on: a change of tab shows its page. True when it was the tab's.
  bool OnNotify(const NMHDR& header);
  // ReadControls of every page; false at the first page that refuses (which is then shown).
  bool ReadControls();

 private:
  HWND dialog_ = nullptr;
  HWND tab_ = nullptr;
  std::vector<DialogPage*> pages_;
};

}  // namespace retracer::win
