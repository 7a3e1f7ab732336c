// The preferences dialog's key list and the ranges of its controls.
#include "preferences/setting.h"

#include <algorithm>

#include "core/text.h"

namespace retracer {

// Item i of every key box shows kKeyNames[i] and stores kKeyCodes[i], so both arrays must keep the
// same length and order.
const char* const kKeyNames[kKeyListCount] = {
    "(none)", "BackSpace", "Tab", "Enter", "Space", "PageUp", "PageDown", "End", "Home", "Left", "Up", "Right",
    "Down", "Insert", "Delete",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "-", "^", "\\", "@", "[", "]", ";", ":", ",", ".", "/", "_",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Num/", "Num*", "Num-", "Num+", "Num.",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

const TKeyCode kKeyCodes[kKeyListCount] = {
    0x00, 0x08, 0x09, 0x0D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52,
    0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0xBD, 0xDE, 0xDC, 0xC0, 0xDB, 0xDD, 0xBB, 0xBA, 0xBC, 0xBE, 0xBF, 0xE2,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6F, 0x6A, 0x6D, 0x6B, 0x6E,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,
};

int KeyListIndex(TKeyCode binding) {
  // Only the low byte is compared, so the modifier bits of the binding never affect the item
  // found; the first match wins.
  const TKeyCode key = binding & 0xFF;
  for (int i = 0; i < kKeyListCount; ++i)
    if (kKeyCodes[i] == key) return i;
  return -1;
}

TKeyCode ComposeKeyCode(int item, bool alt, bool ctrl, bool shift, TKeyCode before) {
  // An out-of-range item, e.g. -1 for a box with no selection, keeps only the low byte of
  // `before`; its old modifiers are dropped and the checks decide them anew.
  TKeyCode code = item >= 0 && item < kKeyListCount ? kKeyCodes[item] : static_cast<TKeyCode>(before & 0xFF);
  if (alt) code |= kKeyAlt;
  if (ctrl) code |= kKeyCtrl;
  if (shift) code |= kKeyShift;
  return code;
}

int SpinValue(const std::string& text, int minimum, int maximum) {
  // Clamped in 64 bits before narrowing, so a huge number cannot wrap: with bounds 0..59, "75"
  // gives 59, "-3" gives 0, and "abc" gives 0.
  const std::optional<int64_t> n = ParseDecimal(text);
  if (!n) return minimum;
  return static_cast<int>(std::clamp<int64_t>(*n, minimum, maximum));
}

TRetracerSettings ShownSettings(const TRetracerSettings& stored) {
  // Works on a copy; the caller's stored settings are never changed here.
  TRetracerSettings s = stored;
  s.AutoChangeStartHour = std::clamp(s.AutoChangeStartHour, 0, 23);
  s.AutoChangeStartMinute = std::clamp(s.AutoChangeStartMinute, 0, 59);
  s.AutoChangeEndHour = std::clamp(s.AutoChangeEndHour, 0, 23);
  s.AutoChangeEndMinute = std::clamp(s.AutoChangeEndMinute, 0, 59);
  // A radio group shows its last choice for a number above its range, and none for a negative one.
  const auto radio = [](int32_t& value, int32_t last) { value = value > last ? last : value < 0 ? -1 : value; };
  radio(s.Position, 2);
  radio(s.AlwaysStay, 1);
  radio(s.NoScroll, 1);
  // The three dependents are cleared only in the shown copy, so they read back as off unless the
  // user turns thread correction on and checks them.
  if (!s.UseThreadRepair) s.UseThreadNoDialog = s.UseRepairDate = s.UseEditProperty = false;
  return s;
}

}  // namespace retracer
