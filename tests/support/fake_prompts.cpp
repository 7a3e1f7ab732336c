// The scripted prompts.
#include "tests/support/fake_prompts.h"

#include <gtest/gtest.h>

namespace retracer::testing {

// Looks the id up in the scripted string table; an id without a text reads as "#" plus the id, so
// id 42 gives "#42" and tests can compare captions without filling the table.
std::string FakePrompts::Text(unsigned id) const {
  const auto it = texts.find(id);
  return it != texts.end() ? it->second : "#" + std::to_string(id);
}

int FakePrompts::ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                                unsigned flags) {
  // The box is recorded before any answer is taken, so OK-only boxes and unanswered questions both
  // show in `asked`.
  asked.push_back({"box", text, caption, helpContext, flags});
  // When the low four flag bits select the OK-only button set, the box answers OK without using a
  // scripted button.
  if ((flags & 0xF) == kMbOk) return kIdOk;
  if (boxes_.empty()) {
    ADD_FAILURE() << "unanswered question: " << text;
    return kIdCancel;
  }
  const int button = boxes_.front();
  boxes_.pop_front();
  return button;
}

std::optional<std::string> FakePrompts::InputBox(const std::string& caption, const std::string& prompt,
                                                 const std::string& text) {
  asked.push_back({"input", prompt, caption, 0, 0});
  // Asked has no field for the starting text, so it is kept apart in inputStarts, one entry per
  // input box.
  inputStarts.push_back(text);
  if (inputs_.empty()) {
    ADD_FAILURE() << "unanswered input box: " << prompt << " (" << text << ")";
    return std::nullopt;
  }
  auto answer = inputs_.front();
  inputs_.pop_front();
  return answer;
}

std::optional<uint32_t> FakePrompts::ChooseColour(uint32_t initial) {
  asked.push_back({"colour", std::to_string(initial), "", 0, 0});
  if (colours_.empty()) {
    ADD_FAILURE() << "unanswered colour choice";
    return std::nullopt;
  }
  auto answer = colours_.front();
  colours_.pop_front();
  return answer;
}

int FakePrompts::RunDialog(DialogModel& model) {
  // The record holds the model's dynamic type name, which is implementation-defined text.
  asked.push_back({"dialog", typeid(model).name(), "", 0, 0});
  if (dialogs_.empty()) {
    ADD_FAILURE() << "unanswered dialog " << typeid(model).name();
    return kIdCancel;
  }
  const auto answer = dialogs_.front();
  dialogs_.pop_front();
  // The scripted answer is used up even when it returns -1, which it does when the model is not
  // the type it was scripted for.
  const int result = answer(model);
  if (result < 0) {
    ADD_FAILURE() << "a dialog of another kind was shown: " << typeid(model).name();
    return kIdCancel;
  }
  return result;
}

}  // namespace retracer::testing
