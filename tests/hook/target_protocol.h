// What the hook library's tests and their stand-in host (HOOKTARGET.EXE) share: the commands the target takes
// and the record of what its thread took from its queue, in a named block the target creates.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace hooktest {

inline constexpr char kTargetClass[] = "HookTargetMain";
inline constexpr char kTargetTitle[] = "Hook Target";

// Sent by the test to the target's main window (never posted, so the hooks do not see them): wParam an Op,
// lParam its argument. The result is the op's own (0 when none).
inline constexpr UINT kCommandMessage = WM_APP + 1;
// Posted by the test to any window of the target: counted in `markers`. Whatever the test posted before it
// has been taken from the queue once the count moves.
inline constexpr UINT kMarkerMessage = WM_APP + 2;

enum Op : WPARAM {
  opShowKeyGate = 1,  // lParam 1 shows the key gate (a toolbar of the main window), 0 hides it
  opOpenWindow,       // shows a top-level window of the target's thread titled TargetState::title (one, retitled)
  opForeground,       // SetForegroundWindow on the window of role lParam
  opSetActive,        // SetActiveWindow on the window of role lParam (no change of the foreground thread)
  opShowMain,         // ShowWindow(main, lParam)
  opDestroyTree,
  opStartTimer,       // a timer of the main window, every 15 ms
  opStopTimer,
  opFocus,            // SetFocus on the window of role lParam
  opBusy,             // the thread takes no message for lParam milliseconds (post it: a sent one would hold the
                      // sender too)
};

enum Role : int { roleMain, roleTree, roleList, roleKeyGate, roleExtra, roleCount };

inline constexpr UINT_PTR kTimerId = 7;
inline constexpr WORD kPostedCommand = 4001;  // a command the test posts
inline constexpr WORD kSentCommand = 4002;    // a command the test sends
inline constexpr int kListRows = 300;

// One key or wheel message the target's thread took from its queue (after the hooks).
struct TakenMessage {
  UINT message;
  uint32_t window;
  uint32_t wParam;
  uint32_t lParam;
};

inline constexpr int kMaxTaken = 4096;

struct TargetState {
  uint32_t windows[roleCount];
  volatile LONG timerTicks;         // WM_TIMER of kTimerId dispatched
  volatile LONG cancelledTicks;     // WM_NULL in its place: a tick the hook dropped
  volatile LONG postedCommands;     // kPostedCommand taken from the queue as WM_COMMAND
  volatile LONG cancelledCommands;  // WM_NULL in its place
  volatile LONG sentCommands;       // kSentCommand received by the window procedure
  volatile LONG markers;
  volatile LONG commandsDone;   // commands handled
  volatile LONG lastCommandMs;  // how long the last command took: a hook that waited shows here
  volatile LONG busy;           // 1 while opBusy runs
  volatile LONG keyMenus;       // SC_KEYMENU without a character: the system taking Alt as pressed alone
  volatile LONG takenCount;
  TakenMessage taken[kMaxTaken];
  char title[256];  // the title of the next opOpenWindow, in the target's ANSI code page
};

inline std::string StateBlockName(DWORD processId) {
  char name[64];
  std::snprintf(name, sizeof name, "HookTargetState-%lu", static_cast<unsigned long>(processId));
  return name;
}

}  // namespace hooktest
