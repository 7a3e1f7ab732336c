// Key bindings: a virtual-key code with the modifiers held, as the hook library builds it from a key event.
#pragma once

#include <array>
#include <cstdint>

namespace retracer {

using TKeyCode = uint16_t;  // bits 0-7 virtual key, 0x100 Alt, 0x200 Ctrl, 0x400 Shift; 0 = no binding

inline constexpr TKeyCode kKeyAlt = 0x100;
inline constexpr TKeyCode kKeyCtrl = 0x200;
inline constexpr TKeyCode kKeyShift = 0x400;

// The key slots; slots 7 to 15 have no command (they are loaded and handed on, never saved).
enum TKeyCommand : int {
  kcBack = 0,
  kcNext = 1,
  kcReferenceJump = 2,
  kcAddBookmark = 3,
  kcEditBookmark = 4,
  kcThreadCorrection = 5,
  kcHelp = 6,
};

inline constexpr int kKeySlotCount = 16;
inline constexpr int kSavedKeySlots = 7;

using KeySlots = std::array<TKeyCode, kKeySlotCount>;

}  // namespace retracer
