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
  explicit ModalScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~ModalScope() { flag_ = before_; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  bool& flag_;
  const bool before_;
};

}  // namespace

HWND WindowPrompts::Owner() const {
  for (auto it = dialogsUp_.rbegin(); it != dialogsUp_.rend(); ++it)
    if ((*it)->hwnd()) return (*it)->hwnd();
  return owner_;
}

INT_PTR WindowPrompts::RunModal(win::ModalDialog& dialog) {
  dialogsUp_.push_back(&dialog);
  struct Pop {
    std::vector<const win::ModalDialog*>& up;
    ~Pop() { up.pop_back(); }
  } pop{dialogsUp_};
  return win::RunModal(dialog, Owner(), modalActive_);
}

std::string WindowPrompts::Text(unsigned id) const { return win::LoadResString(id); }

int WindowPrompts::ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                                  unsigned flags) {
  ModalScope modal(modalActive_);
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  if (helpContext > 0) flags |= MB_HELP;
  helpContext_ = helpContext;
  const int result = MessageBoxA(Owner(), text.c_str(), caption.c_str(), flags);
  helpContext_ = 0;
  SetCursor(cursor);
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
  static COLORREF custom[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = Owner();
  choose.rgbResult = initial;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT;
  ModalScope modal(modalActive_);
  if (!ChooseColorA(&choose)) return std::nullopt;
  return static_cast<uint32_t>(choose.rgbResult);
}

int WindowPrompts::RunDialog(DialogModel& model) {
  const auto it = dialogs_.find(std::type_index(typeid(model)));
  if (it == dialogs_.end()) throw std::logic_error(std::string("No dialog for ") + typeid(model).name());
  return it->second(model) == IDOK ? kIdOk : kIdCancel;
}

void WindowPrompts::ShowErrorDisplay(const std::string& text, const std::string& title) {
  modalActive_ = true;
  MessageBoxA(owner_, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
  modalActive_ = false;
}

}  // namespace retracer
