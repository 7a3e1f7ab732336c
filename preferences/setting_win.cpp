// The preferences dialog: filling its pages from the settings, the rules that enable its controls, its
// questions, and reading it back on OK.
#include "preferences/setting_win.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"

namespace retracer {
namespace {

// Only key slots 0 to 6 have rows on the Keys page; the other slots pass through ReadControls
// unchanged.
constexpr int kKeyRows = 7;
// This row's combo and modifiers also depend on the thread-correction check, not only on its own
// selection.
constexpr int kThreadKeyRow = kcThreadCorrection;

struct TimeBox {
  int edit, spin, minimum, maximum;
};
// The bounds must match ShownSettings; OnInit sets them as the spins' ranges and TimeValue clamps
// with them.
constexpr TimeBox kTimeFields[] = {
    {IDC_START_HOUR, IDC_START_HOUR_SPIN, 0, 23},
    {IDC_START_MINUTE, IDC_START_MINUTE_SPIN, 0, 59},
    {IDC_END_HOUR, IDC_END_HOUR_SPIN, 0, 23},
    {IDC_END_MINUTE, IDC_END_MINUTE_SPIN, 0, 59},
};

// Null for any id that is not a time edit: PageCommand uses that as its test, while TimeValue
// assumes a hit.
const TimeBox* TimeFieldOf(int edit) {
  for (const TimeBox& f : kTimeFields)
    if (f.edit == edit) return &f;
  return nullptr;
}

}  // namespace

// The pages are built with the dialog so each can forward commands to PageCommand; their windows
// exist only after OnInit attaches them.
TRetracerSetForm::TRetracerSetForm(PreferencesModel& model, Prompts& prompts)
    : ModalDialog(IDD_PREFERENCES),
      FModel(model),
      FPrompts(prompts),
      FSettingsPage(IDD_PREF_SETTINGS, *this),
      FKeysPage(IDD_PREF_KEYS, *this),
      FThreadPage(IDD_PREF_THREAD, *this),
      FMiscPage(IDD_PREF_MISC, *this) {}

INT_PTR TRetracerSetForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HELP) {
    // F1: the lock box has a topic of its own, every other control its page's.
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    // A help request on the lock box opens its own topic; every other request, of any context
    // type, opens the current page's topic.
    if (info && info->iContextType == HELPINFO_WINDOW && info->iCtrlId == IDC_WIN_LOCK) {
      if (FModel.openHelp) FModel.openHelp(kLockPositioningHelp);
    } else {
      HelpButtonClick();
    }
    return TRUE;
  }
  return ModalDialog::OnMessage(msg, wParam, lParam);
}

// Order matters: the pages must be attached before Control can find their controls, and FFilling
// stays set through the filling so that checking the auto-delete box asks nothing.
bool TRetracerSetForm::OnInit() {
  FPages.Attach(hwnd(), Item(IDC_PREF_TAB));
  FPages.Add("Settings", FSettingsPage);
  FPages.Add("Keys", FKeysPage);
  FPages.Add("Thread Correction", FThreadPage);
  FPages.Add("Misc.", FMiscPage);
  FPages.Select(0);
  for (const TimeBox& f : kTimeFields)
    SendMessageA(Control(f.spin), UDM_SETRANGE32, static_cast<WPARAM>(f.minimum), f.maximum);
  FFilling = true;
  FillControls();
  FormShow();
  FFilling = false;
  SetFocus(Item(IDOK));
  // False, as the focus has just been put on OK.
  return false;
}

// Searches the pages that have windows, in page order, then the dialog itself; the first hit wins,
// so ids must be unique across pages.
HWND TRetracerSetForm::Control(int id) const {
  for (const Page* page : {&FSettingsPage, &FKeysPage, &FThreadPage, &FMiscPage})
    if (page->hwnd())
      if (HWND h = GetDlgItem(page->hwnd(), id)) return h;
  return GetDlgItem(hwnd(), id);
}

bool TRetracerSetForm::IsChecked(int id) const { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TRetracerSetForm::Check(int id, bool checked) {
  SendMessageA(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRetracerSetForm::EnableControl(int id, bool enabled) { EnableWindow(Control(id), enabled ? TRUE : FALSE); }

void TRetracerSetForm::FillControls() {
  // The controls are filled from the range-corrected copy, and FShown keeps it for FormShow's key
  // rows.
  const TRetracerSettings s = ShownSettings(FModel.settings);
  FShown = s;
  Check(IDC_WIN_LOCK, s.Lock);
  FSettingsPage.SetRadio(IDC_POSITION_FIRST, IDC_POSITION_LAST, s.Position);
  FSettingsPage.SetRadio(IDC_STAY_FIRST, IDC_STAY_LAST, s.AlwaysStay);
  FSettingsPage.SetRadio(IDC_NOSCROLL_FIRST, IDC_NOSCROLL_LAST, s.NoScroll);
  Check(IDC_MARK_SHOW_ACCOUNT, s.BookmarkShowAccount);
  Check(IDC_MARK_SHOW_FOLDER, s.BookmarkShowFolder);
  Check(IDC_USE_THREAD, s.UseThreadRepair);
  Check(IDC_NOT_SHOW_DIALOG, s.UseThreadNoDialog);
  Check(IDC_USE_REPAIR_DATE, s.UseRepairDate);
  Check(IDC_USE_EDIT_PROP, s.UseEditProperty);
  Check(IDC_AUTO_CHANGE, s.UseAutoChange);
  // Same order as kTimeFields, so times[i] goes into kTimeFields[i].edit.
  const int times[] = {s.AutoChangeStartHour, s.AutoChangeStartMinute, s.AutoChangeEndHour, s.AutoChangeEndMinute};
  for (size_t i = 0; i < std::size(kTimeFields); ++i)
    SetWindowTextA(Control(kTimeFields[i].edit), std::to_string(times[i]).c_str());
  Check(IDC_AUTO_DELETE_RBK, s.AutoDeleteRBKFile);
  Check(IDC_MWHEEL, s.MouseWheel);
}

// Must run after FillControls: the enable rules read the checks it set, and the key rows read
// FShown.
void TRetracerSetForm::FormShow() {
  const std::vector<std::string> names(std::begin(kKeyNames), std::end(kKeyNames));
  for (int row = 0; row < kKeyRows; ++row) {
    const HWND combo = Control(IDC_KEY_COMBO0 + row);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // Each rule is applied once so the enabled state matches the filled checks before the user
  // touches anything.
  UseThreadCheckClick();
  AutoChangeCheckClick();
  MarkShowAccountCheckClick();
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Offered only on the NT family; elsewhere its stored value is kept all the same.
  EnableControl(IDC_MWHEEL, GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT);
  for (int row = 0; row < kKeyRows; ++row) {
    const TKeyCode code = FShown.Keys[static_cast<size_t>(row)];
    Check(IDC_ALT_CHECK0 + row, (code & kKeyAlt) != 0);
    Check(IDC_CTRL_CHECK0 + row, (code & kKeyCtrl) != 0);
    Check(IDC_SHIFT_CHECK0 + row, (code & kKeyShift) != 0);
    // A binding missing from the list gives -1, which leaves the combo with no selection, while
    // the modifier checks still show the stored bits.
    SendMessageA(Control(IDC_KEY_COMBO0 + row), CB_SETCURSEL, static_cast<WPARAM>(KeyListIndex(code)), 0);
    // Run after the selection is set, so the modifiers' enabled state follows it.
    KeyCombo0Change(row);
  }
}

bool TRetracerSetForm::OnCommand(int id, int code, HWND control) {
  if (id == IDC_PREF_HELP && code == BN_CLICKED) {
    HelpButtonClick();
    return true;
  }
  return ModalDialog::OnCommand(id, code, control);
}

bool TRetracerSetForm::OnNotify(NMHDR& header) { return FPages.OnNotify(header); }

// True only for what it acts on: a key combo's selection change, a time edit losing focus, and
// clicks on the five buttons below; anything else goes back to the page.
bool TRetracerSetForm::PageCommand(int id, int code, HWND) {
  if (id >= IDC_KEY_COMBO0 && id < IDC_KEY_COMBO0 + kKeyRows) {
    if (code == CBN_SELCHANGE) KeyCombo0Change(id - IDC_KEY_COMBO0);
    return code == CBN_SELCHANGE;
  }
  if (TimeFieldOf(id)) {
    if (code == EN_KILLFOCUS) ClampTimeField(id);
    return code == EN_KILLFOCUS;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_USE_THREAD: UseThreadCheckClick(); return true;
    case IDC_AUTO_CHANGE: AutoChangeCheckClick(); return true;
    case IDC_MARK_SHOW_ACCOUNT: MarkShowAccountCheckClick(); return true;
    case IDC_AUTO_DELETE_RBK: AutoDeleteRBKCheckClick(); return true;
    case IDC_DELETE_RBK: DeleteRBKButtonClick(); return true;
    default: return false;
  }
}

// Re-runs the thread row's rule after enabling its combo, so its modifiers follow the check too.
void TRetracerSetForm::UseThreadCheckClick() {
  const bool on = IsChecked(IDC_USE_THREAD);
  EnableControl(IDC_NOT_SHOW_DIALOG, on);
  EnableControl(IDC_USE_REPAIR_DATE, on);
  EnableControl(IDC_USE_EDIT_PROP, on);
  EnableControl(IDC_KEY_COMBO0 + kThreadKeyRow, on);
  KeyCombo0Change(kThreadKeyRow);
}

// Each edit and its spin are enabled together, all four by the one check.
void TRetracerSetForm::AutoChangeCheckClick() {
  const bool on = IsChecked(IDC_AUTO_CHANGE);
  for (const TimeBox& f : kTimeFields) {
    EnableControl(f.edit, on);
    EnableControl(f.spin, on);
  }
}

void TRetracerSetForm::MarkShowAccountCheckClick() {
  EnableControl(IDC_MARK_SHOW_FOLDER, IsChecked(IDC_MARK_SHOW_ACCOUNT));
}

void TRetracerSetForm::KeyCombo0Change(int row) {
  const LRESULT item = SendMessageA(Control(IDC_KEY_COMBO0 + row), CB_GETCURSEL, 0, 0);
  // Item 0 (no key) disables the modifiers; no selection (-1) counts as a key here, so they stay
  // enabled.
  bool enabled = item != 0;
  if (row == kThreadKeyRow) enabled = enabled && IsChecked(IDC_USE_THREAD);
  EnableControl(IDC_ALT_CHECK0 + row, enabled);
  EnableControl(IDC_CTRL_CHECK0 + row, enabled);
  EnableControl(IDC_SHIFT_CHECK0 + row, enabled);
}

void TRetracerSetForm::AutoDeleteRBKCheckClick() {
  // Asks only when the user turns the check on while the dialog is shown: never while filling,
  // never while hidden, never on unchecking. Any answer but Yes clears the check again.
  if (FFilling || !IsWindowVisible(hwnd()) || !IsChecked(IDC_AUTO_DELETE_RBK)) return;
  const int answer = FPrompts.ShowMessageBox(FPrompts.Text(IDS_AUTO_DELETE_RBK_CONFIRM),
                                             FPrompts.Text(IDS_PREFERENCES_CONFIRM_CAPTION), 0,
                                             kMbYesNo | kMbIconQuestion);
  if (answer != kIdYes) Check(IDC_AUTO_DELETE_RBK, false);
}

// Deletes at once, whether the dialog later ends with OK or Cancel; nothing happens when the model
// has no callback.
void TRetracerSetForm::DeleteRBKButtonClick() {
  const int answer = FPrompts.ShowMessageBox(FPrompts.Text(IDS_DELETE_RBK_CONFIRM),
                                             FPrompts.Text(IDS_PREFERENCES_CONFIRM_CAPTION), 0,
                                             kMbYesNo | kMbIconQuestion);
  if (answer == kIdYes && FModel.deleteBackupFiles) FModel.deleteBackupFiles();
}

void TRetracerSetForm::HelpButtonClick() {
  const int page = FPages.Selected();
  // No page selected (-1), or a page without a help entry, opens nothing.
  if (page >= 0 && page < static_cast<int>(std::size(kPreferencesPageHelp)) && FModel.openHelp)
    FModel.openHelp(kPreferencesPageHelp[page]);
}

// Only for ids in kTimeFields. The text is read into 32 chars, so longer text is cut, and then
// clamped: "99" in an hour field gives 23.
int TRetracerSetForm::TimeValue(int id) const {
  const TimeBox* f = TimeFieldOf(id);
  char text[32] = {};
  GetWindowTextA(Control(id), text, sizeof text);
  return SpinValue(text, f->minimum, f->maximum);
}

// Rewrites the edit only when the normalised number differs, e.g. "07" becomes "7" and "abc"
// becomes the field's minimum.
void TRetracerSetForm::ClampTimeField(int id) {
  const std::string value = std::to_string(TimeValue(id));
  char text[32] = {};
  GetWindowTextA(Control(id), text, sizeof text);
  if (value != text) SetWindowTextA(Control(id), value.c_str());
}

// Starts from the model's settings so that slots 7 to 15 and fields without a control keep their
// values; the model is replaced only here, on OK.
bool TRetracerSetForm::ReadControls() {
  TRetracerSettings s = FModel.settings;
  s.Lock = IsChecked(IDC_WIN_LOCK);
  s.Position = FSettingsPage.RadioIndex(IDC_POSITION_FIRST, IDC_POSITION_LAST);
  s.AlwaysStay = FSettingsPage.RadioIndex(IDC_STAY_FIRST, IDC_STAY_LAST);
  s.NoScroll = FSettingsPage.RadioIndex(IDC_NOSCROLL_FIRST, IDC_NOSCROLL_LAST);
  s.BookmarkShowAccount = IsChecked(IDC_MARK_SHOW_ACCOUNT);
  s.BookmarkShowFolder = IsChecked(IDC_MARK_SHOW_FOLDER);
  s.UseThreadRepair = IsChecked(IDC_USE_THREAD);
  // Disabled checks are read as they stand: shown cleared when thread correction was off at
  // filling, they go back cleared unless the user changed them.
  s.UseThreadNoDialog = IsChecked(IDC_NOT_SHOW_DIALOG);
  s.UseRepairDate = IsChecked(IDC_USE_REPAIR_DATE);
  s.UseEditProperty = IsChecked(IDC_USE_EDIT_PROP);
  s.UseAutoChange = IsChecked(IDC_AUTO_CHANGE);
  s.AutoChangeStartHour = TimeValue(IDC_START_HOUR);
  s.AutoChangeStartMinute = TimeValue(IDC_START_MINUTE);
  s.AutoChangeEndHour = TimeValue(IDC_END_HOUR);
  s.AutoChangeEndMinute = TimeValue(IDC_END_MINUTE);
  s.AutoDeleteRBKFile = IsChecked(IDC_AUTO_DELETE_RBK);
  // Read even when disabled, so the value filled from the settings goes back unchanged on systems
  // outside the NT family.
  s.MouseWheel = IsChecked(IDC_MWHEEL);
  for (int row = 0; row < kKeyRows; ++row) {
    // No selection arrives as -1, which makes ComposeKeyCode keep the slot's old virtual key.
    const auto item = static_cast<int>(SendMessageA(Control(IDC_KEY_COMBO0 + row), CB_GETCURSEL, 0, 0));
    const size_t slot = static_cast<size_t>(row);
    s.Keys[slot] = ComposeKeyCode(item, IsChecked(IDC_ALT_CHECK0 + row), IsChecked(IDC_CTRL_CHECK0 + row),
                                  IsChecked(IDC_SHIFT_CHECK0 + row), FModel.settings.Keys[slot]);
  }
  FModel.settings = s;
  return true;
}

}  // namespace retracer
