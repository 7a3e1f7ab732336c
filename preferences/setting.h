// What the preferences dialog shows and edits: the settings record it works on, the list of keys its key
// boxes offer, and how stored values are brought into the ranges of its controls.
#pragma once

#include <functional>
#include <string>

#include "app/settings.h"
#include "core/key_code.h"
#include "core/prompts.h"

namespace retracer {

// The keys a key box offers, in the order of its items. The names follow the key caps of a Japanese
// 106/109-key keyboard, so the punctuation keys are the OEM codes of that layout. Item 0 is no key.
inline constexpr int kKeyListCount = 90;
extern const char* const kKeyNames[kKeyListCount];
extern const TKeyCode kKeyCodes[kKeyListCount];

// The item whose code is the binding's virtual key (its low byte); -1 when the list has no such key.
int KeyListIndex(TKeyCode binding);
// The binding of a key box's row: the item's code with the modifiers checked. The boxes' checks count even
// when they are disabled. A row whose box shows no item keeps the virtual key it had (`before`).
TKeyCode ComposeKeyCode(int item, bool alt, bool ctrl, bool shift, TKeyCode before);

// The number a time field's text reads as, brought to its bounds: text that is not a whole number reads as the
// lower bound.
int SpinValue(const std::string& text, int minimum, int maximum);

// The settings as the dialog's controls can show them: the four times brought into their bounds, a radio
// group's number above its range to its last choice and a negative one to -1 (no choice shown), a dependent
// option of thread correction off while thread correction is off. The rest is shown as it is.
TRetracerSettings ShownSettings(const TRetracerSettings& stored);

// The dialog's input and output: the settings (all 16 key slots; the dialog edits slots 0 to 6), and what its
// action buttons call.
class PreferencesModel final : public DialogModel {
 public:
  TRetracerSettings settings;
  std::function<void()> deleteBackupFiles;     // the clean-up, once the user agreed
  std::function<void(int context)> openHelp;   // the help file at a topic
};

// Help contexts of the dialog's pages (in page order) and of the lock box.
inline constexpr int kPreferencesPageHelp[4] = {17, 18, 19, 20};
inline constexpr int kLockPositioningHelp = 40;

}  // namespace retracer
