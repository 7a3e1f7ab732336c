// The prompts answered from a script: each question, input box, colour choice and dialog takes the next
// answer given for its kind and is recorded with what it asked. A box with only an OK button needs no answer.
// A prompt without an answer fails the test (and is answered Cancel).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/prompts.h"

namespace retracer::testing {

class FakePrompts final : public Prompts {
 public:
  struct Asked {
    std::string kind;     // "box", "input", "colour" or "dialog"
    std::string text;     // the message, the input box's prompt, or the dialog model's type
    std::string caption;  // the box's or input box's caption
    int helpContext = 0;
    unsigned flags = 0;
  };
  std::vector<Asked> asked;
  // The text each input box started from, in order.
  std::vector<std::string> inputStarts;

  // Texts of the string table by id; an id without one reads as "#<id>".
  std::map<unsigned, std::string> texts;

  void AnswerBox(int button) { boxes_.push_back(button); }
  void AnswerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  void AnswerColour(std::optional<uint32_t> colour) { colours_.push_back(colour); }
  // The next dialog is of type Model: `answer` plays the user on its model and returns kIdOk or kIdCancel.
  template <typename Model>
  void AnswerDialog(std::function<int(Model&)> answer) {
    dialogs_.push_back([answer](DialogModel& model) {
      auto* typed = dynamic_cast<Model*>(&model);
      return typed ? answer(*typed) : -1;
    });
  }
  // Every prompt scripted has been asked.
  bool AllAnswered() const { return boxes_.empty() && inputs_.empty() && colours_.empty() && dialogs_.empty(); }

  std::string Text(unsigned id) const override;
  int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                     unsigned flags) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& text) override;
  std::optional<uint32_t> ChooseColour(uint32_t initial) override;
  int RunDialog(DialogModel& model) override;

 private:
  std::deque<int> boxes_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<std::optional<uint32_t>> colours_;
  std::deque<std::function<int(DialogModel&)>> dialogs_;
};

}  // namespace retracer::testing
