// The program's prompts: every message box, input box, colour choice and dialog goes through here, so each
// follows the message-box rule (owner, captions, a Help button for a help context) and holds the modal flag
// (FModalActive) while it is up. The main window keeps the flag; its timer and focus hand-back read it. What a
// dialog of the program asks while it is up belongs to that dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "core/prompts.h"
#include "win/dialog.h"

namespace retracer {

class WindowPrompts final : public Prompts {
 public:
  explicit WindowPrompts(bool& modalActive) : modalActive_(modalActive) {}
  // The window that owns the boxes and dialogs (the main window once it exists).
  void SetOwner(HWND owner) { owner_ = owner; }

  std::string Text(unsigned id) const override;
  int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                     unsigned flags) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& text) override;
  std::optional<uint32_t> ChooseColour(uint32_t initial) override;
  int RunDialog(DialogModel& model) override;

  // The dialog shown for models of type Model: a Dialog made on the model (a win::ModalDialog with a
  // constructor that takes the model).
  template <typename Dialog, typename Model>
  void RegisterDialog() {
    dialogs_[std::type_index(typeid(Model))] = [this](DialogModel& model) {
      Dialog dialog(static_cast<Model&>(model));
      return RunModal(dialog);
    };
  }
  // A dialog of the program with the modal flag held: the modal result (IDOK, IDCANCEL).
  INT_PTR RunModal(win::ModalDialog& dialog);

  // The application's error display: a text in the standard error box captioned `title`, both UTF-8 (a
  // path of the program's own may hold any character).
  void ShowErrorDisplay(const std::string& text, const std::string& title);
  // The help context of the message box that is up (0: none), for the owner's Help key.
  int HelpContext() const { return helpContext_; }

  // The program is asked to close while something is up: every box and dialog of this thread that shows is
  // answered as Cancel (No where a box has no Cancel, OK where OK is its only button), and until Withdraw
  // whatever is asked next gets that answer without showing.
  void AnswerEverythingNo();
  void Withdraw() { answeringNo_ = false; }

 private:
  // The owner of what is shown now: the innermost dialog of the program that is up, else the main window.
  HWND Owner() const;

  bool& modalActive_;
  HWND owner_ = nullptr;
  std::vector<const win::ModalDialog*> dialogsUp_;
  int helpContext_ = 0;
  bool answeringNo_ = false;
  std::map<std::type_index, std::function<INT_PTR(DialogModel&)>> dialogs_;
};

}  // namespace retracer
