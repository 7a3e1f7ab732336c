// The input box.
#include "win/input_box.h"

#include "resources/resource_ids.h"

namespace retracer::win {

InputBox::InputBox(std::string caption, std::string prompt, std::string text)
    : ModalDialog(IDD_INPUT_BOX), caption_(std::move(caption)), prompt_(std::move(prompt)), text_(std::move(text)) {}

bool InputBox::OnInit() {
  SetWindowTextA(hwnd(), caption_.c_str());
  SetText(IDC_INPUT_PROMPT, prompt_);
  SetText(IDC_INPUT_TEXT, text_);
  // The text is selected and has the focus, so typing replaces it.
  SetFocus(Item(IDC_INPUT_TEXT));
  SendMessageA(Item(IDC_INPUT_TEXT), EM_SETSEL, 0, -1);
  return false;
}

bool InputBox::ReadControls() {
  text_ = Text(IDC_INPUT_TEXT);
  return true;
}

}  // namespace retracer::win
