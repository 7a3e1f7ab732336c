// The dialog base classes, the control helpers and the tab pages.
#include "win/dialog.h"

#include "win/window.h"

namespace retracer::win {

// SetDlgItemTextA copies the string into the control, so `text` need only live for the call.
void DialogBase::SetText(int id, const std::string& text) { SetDlgItemTextA(hwnd_, id, text.c_str()); }

// The buffer gets one byte more than the reported length for the terminator, then shrinks to the
// count actually copied. For "abc" the length is 3, the buffer 4, n is 3, and the result is 3
// characters. A failed or empty read leaves an empty string.
std::string DialogBase::Text(int id) const {
  const HWND control = Item(id);
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int n = GetWindowTextA(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

void DialogBase::SetCheck(int id, bool checked) {
  SendMessageA(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool DialogBase::Checked(int id) const { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Every id in the range is set, so only the one at `index` stays checked. With ids 100 to 102 and
// index 1, only 101 is checked; an index of -1 or one past the range unchecks all.
void DialogBase::SetRadio(int firstId, int lastId, int index) {
  for (int id = firstId; id <= lastId; ++id) SetCheck(id, id - firstId == index);
}

// The first checked id from `firstId` wins, counted from 0.
int DialogBase::RadioIndex(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id)
    if (Checked(id)) return id - firstId;
  return -1;
}

// The list is emptied first, so a second call replaces the items instead of adding to them.
void DialogBase::SetComboItems(int id, const std::vector<std::string>& items) {
  const HWND combo = Item(id);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// An index of -1 becomes the all-ones WPARAM, which clears the shown item.
void DialogBase::SetComboIndex(int id, int index) {
  SendMessageA(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int DialogBase::ComboIndex(int id) const {
  const LRESULT index = SendMessageA(Item(id), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void DialogBase::Enable(int id, bool enabled) { EnableWindow(Item(id), enabled ? TRUE : FALSE); }

bool DialogBase::Enabled(int id) const { return IsWindowEnabled(Item(id)) != 0; }

void DialogBase::Show(int id, bool shown) { ShowWindow(Item(id), shown ? SW_SHOW : SW_HIDE); }

// A dialog procedure's return value only says whether the message was handled. The answer to
// messages such as WM_NOTIFY is read from DWLP_MSGRESULT instead.
void DialogBase::SetResult(LRESULT result) { SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result); }

// For WM_INITDIALOG, FALSE tells Windows the handler set the focus itself, which matches OnInit
// returning false.
INT_PTR DialogBase::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return OnInit() ? TRUE : FALSE;
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(lParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

// Messages that arrive before WM_INITDIALOG find DWLP_USER still 0, so they get FALSE and default
// handling. The object pointer only comes in as the WM_INITDIALOG lParam from DoModal or Create.
INT_PTR CALLBACK DialogBase::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<DialogBase*>(lParam);
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    if (self) self->hwnd_ = hwnd;
  }
  if (!self) return FALSE;
  // An exception must not unwind through the Windows callback: it is shown, and the message counts
  // as unhandled.
  try {
    const INT_PTR result = self->OnMessage(msg, wParam, lParam);
    // WM_NCDESTROY is the window's last message. Clearing both links means a later message for
    // this hwnd finds no object, and the object no longer names a dead window.
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrA(hwnd, DWLP_USER, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (...) {
    ShowCurrentException();
    return FALSE;
  }
}

INT_PTR ModalDialog::DoModal(HWND owner) {
  // The pointer is converted to DialogBase* before it is passed, so Proc's reinterpret_cast back
  // to DialogBase* yields the same object.
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), owner, Proc,
                         reinterpret_cast<LPARAM>(static_cast<DialogBase*>(this)));
}

void ModalDialog::OnOK() {
  // A false from ReadControls leaves the dialog open.
  if (ReadControls()) End(IDOK);
}

bool ModalDialog::OnCommand(int id, int, HWND) {
  switch (id) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    default: return false;
  }
}

// Hold's destructor restores the flag on return and on an exception. `before` is initialised from
// `flag`, so `flag` must stay declared first. With nested runs, the outer one saves false and the
// inner one saves true, so the flag drops to false only when the outer dialog ends.
INT_PTR RunModal(ModalDialog& dialog, HWND owner, bool& modalActive) {
  struct Hold {
    bool& flag;
    const bool before = flag;
    ~Hold() { flag = before; }
  } hold{modalActive};
  modalActive = true;
  return dialog.DoModal(owner);
}

// The page is created from the template as a child of `parent`; TabPages::Select decides whether
// it is shown.
bool DialogPage::Create(HWND parent) {
  return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), parent, Proc,
                            reinterpret_cast<LPARAM>(static_cast<DialogBase*>(this))) != nullptr;
}

// Earlier pages are forgotten, not destroyed; Attach must come before Add.
void TabPages::Attach(HWND dialog, HWND tab) {
  dialog_ = dialog;
  tab_ = tab;
  pages_.clear();
}

bool TabPages::Add(const std::string& title, DialogPage& page) {
  // The page is created before its tab exists, so a failed creation leaves no tab behind.
  if (!page.Create(dialog_)) return false;
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  // TCITEMA takes a non-const char*, so the title is copied into a local string.
  std::string text = title;
  item.pszText = text.data();
  // Taken before push_back, so tab item `index` and pages_[index] stay paired.
  const int index = static_cast<int>(pages_.size());
  SendMessageA(tab_, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  // The page covers the tab's display area, in the dialog's coordinates, above the tab in the z-order.
  RECT r;
  GetWindowRect(tab_, &r);
  // TCM_ADJUSTRECT with FALSE shrinks the tab's screen rectangle to its display area.
  // MapWindowPoints then converts both corners to dialog coordinates.
  SendMessageA(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(page.hwnd(), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  pages_.push_back(&page);
  // Reapplying the selection hides a newly added page unless it is the selected one. While no tab
  // is selected yet (-1), the first tab is chosen.
  Select(Selected() < 0 ? 0 : Selected());
  return true;
}

// Out-of-range indices are ignored. TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages are shown
// and hidden here directly.
void TabPages::Select(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  SendMessageA(tab_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (size_t i = 0; i < pages_.size(); ++i)
    ShowWindow(pages_[i]->hwnd(), static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

int TabPages::Selected() const { return static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0)); }

bool TabPages::OnNotify(const NMHDR& header) {
  // By the time TCN_SELCHANGE arrives, the new tab is already current, so Selected() returns it.
  if (header.hwndFrom != tab_ || header.code != static_cast<UINT>(TCN_SELCHANGE)) return false;
  Select(Selected());
  return true;
}

bool TabPages::ReadControls() {
  // Pages are read in tab order; pages after a refusing one are not read.
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i]->ReadControls()) {
      Select(static_cast<int>(i));
      return false;
    }
  }
  return true;
}

}  // namespace retracer::win
