// Everything the program asks the user: message boxes (errors, yes/no and yes/no/cancel questions), the input
// box, the colour choice and its own dialogs. The program's prompts follow its message-box rule (its captions,
// the Help button for a help context) and hold its modal flag while anything is up; tests answer from a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace retracer {

// Message-box styles and results (the system's values).
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNoCancel = 0x3;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;
inline constexpr unsigned kMbDefButton3 = 0x200;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A dialog of the program as the portable logic sees it: the values it shows and edits, in and out. Each
// dialog has a model type of its own; the program shows the dialog registered for that type.
class DialogModel {
 public:
  virtual ~DialogModel() = default;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A text of the program's string table.
  virtual std::string Text(unsigned id) const = 0;
  // The program's message box (ShowMessageBox): a help context above 0 adds a Help button. Returns the button
  // pressed (kIdOk, kIdYes, ...).
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                             unsigned flags) = 0;
  // An input box with a caption, a prompt and the text to start from; nothing when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& text) = 0;
  // The system's colour dialog, starting at a colour (0x00BBGGRR); nothing when cancelled.
  virtual std::optional<uint32_t> ChooseColour(uint32_t initial) = 0;
  // Shows the dialog of the model's type on it, modally; kIdOk or kIdCancel.
  virtual int RunDialog(DialogModel& model) = 0;
};

// A numbered message in an error box ("Error - Retracer", error icon).
void ShowErrorMessage(Prompts& prompts, unsigned textId, int helpContext = 0);

}  // namespace retracer
