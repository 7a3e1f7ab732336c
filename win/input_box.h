// The input box: a caption, a prompt and one line of text, with OK and Cancel.
#pragma once

#include <string>

#include "win/dialog.h"

namespace retracer::win {

class InputBox final : public ModalDialog {
 public:
  InputBox(std::string caption, std::string prompt, std::string text);
  // The text as it stood when OK was pressed.
  const std::string& text() const { return text_; }

 protected:
  bool OnInit() override;
  bool ReadControls() override;

 private:
  std::string caption_, prompt_, text_;
};

}  // namespace retracer::win
