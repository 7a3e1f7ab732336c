// The program's prompts through the system's boxes and the program's dialogs.
#include "app/prompts_win.h"

#include <commdlg.h>

#include <stdexcept>

#include "win/input_box.h"
#include "win/strings.h"

namespace retracer {
namespace {

// Sets the modal flag for a scope and gives back its earlier value.
class ModalScope {
 public:
  // The earlier value is restored, so a nested prompt ending does not clear the flag while an
  // outer one is still up.
  explicit ModalScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~ModalScope() { flag_ = before_; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  bool& flag_;
  const bool before_;
};

// The answer of a box with these buttons to a request to go away: Cancel, else No, else OK.
int RefusalOf(unsigned flags) {
  // MB_OKCANCEL, MB_YESNOCANCEL and MB_RETRYCANCEL all fall to IDCANCEL.
  switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return IDNO;
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

// Presses Cancel, else No, else OK of a dialog box of this thread that shows.
BOOL CALLBACK RefuseBox(HWND hwnd, LPARAM) {
  char cls[16] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  // "#32770" is the system dialog class used by message boxes and common dialogs; hidden ones are
  // passed over.
  if (std::string(cls) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
  // The buttons are tried in the same order of preference as RefusalOf.
  for (int id : {IDCANCEL, IDNO, IDABORT, IDOK}) {
    if (GetDlgItem(hwnd, id)) {
      PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, id)));
      return TRUE;
    }
  }
  // With none of those buttons, IDCANCEL is sent the way the Esc key sends it.
  PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

}  // namespace

void WindowPrompts::AnswerEverythingNo() {
  // While this is set, the prompts below return their refusal at once without showing anything.
  answeringNo_ = true;
  // The clicks are posted, so each box closes when its own message loop next runs.
  EnumThreadWindows(GetCurrentThreadId(), RefuseBox, 0);
}

HWND WindowPrompts::Owner() const {
  // The newest dialog that already has a window owns new prompts; one not yet created is skipped.
  for (auto it = dialogsUp_.rbegin(); it != dialogsUp_.rend(); ++it)
    if ((*it)->hwnd()) return (*it)->hwnd();
  return owner_;
}

INT_PTR WindowPrompts::RunModal(win::ModalDialog& dialog) {
  if (answeringNo_) return IDCANCEL;
  dialogsUp_.push_back(&dialog);
  // Pop removes the entry even when the dialog throws, so Owner() never returns a dialog that is
  // gone.
  struct Pop {
    std::vector<const win::ModalDialog*>& up;
    ~Pop() { up.pop_back(); }
  } pop{dialogsUp_};
  return win::RunModal(dialog, Owner(), modalActive_);
}

std::string WindowPrompts::Text(unsigned id) const { return win::LoadResString(id); }

int WindowPrompts::ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                                  unsigned flags) {
  if (answeringNo_) return RefusalOf(flags);
  ModalScope modal(modalActive_);
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  // helpContext_ holds the context only while the box is up and is back to 0 once it returns.
  if (helpContext > 0) flags |= MB_HELP;
  helpContext_ = helpContext;
  const int result = MessageBoxA(Owner(), text.c_str(), caption.c_str(), flags);
  helpContext_ = 0;
  SetCursor(cursor);
  // Focus returns to the owner only when no dialog is left open.
  if (dialogsUp_.empty() && owner_) SetFocus(owner_);
  return result;
}

std::optional<std::string> WindowPrompts::InputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& text) {
  win::InputBox box(caption, prompt, text);
  if (RunModal(box) != IDOK) return std::nullopt;
  return box.text();
}

std::optional<uint32_t> WindowPrompts::ChooseColour(uint32_t initial) {
  // Static, so custom colours persist between calls for the life of the program.
  static COLORREF custom[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = Owner();
  choose.rgbResult = initial;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT;
  if (answeringNo_) return std::nullopt;
  ModalScope modal(modalActive_);
  // Cancel or failure gives no colour.
  if (!ChooseColorA(&choose)) return std::nullopt;
  return static_cast<uint32_t>(choose.rgbResult);
}

int WindowPrompts::RunDialog(DialogModel& model) {
  const auto it = dialogs_.find(std::type_index(typeid(model)));
  if (it == dialogs_.end()) throw std::logic_error(std::string("No dialog for ") + typeid(model).name());
  // Any result other than IDOK, including a closed box, becomes kIdCancel.
  return it->second(model) == IDOK ? kIdOk : kIdCancel;
}

void WindowPrompts::ShowErrorDisplay(const std::string& text, const std::string& title) {
  modalActive_ = true;
  // The wide API shows UTF-8 text correctly whatever the ANSI code page; the owner is owner_, not
  // the topmost dialog.
  MessageBoxW(owner_, win::WideFromUtf8(text).c_str(), win::WideFromUtf8(title).c_str(), MB_OK | MB_ICONSTOP);
  modalActive_ = false;
}

}  // namespace retracer
