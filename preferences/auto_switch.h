// The daily switch of the host's periodic mail check: Every inside the window of the day the user set, Never
// outside it. The host offers no interface for it, so the switch drives the host's own Preferences dialog as a
// user would: opens it by its menu command, shows its third page, clicks Every or Never and then OK. The
// driving of the dialog's windows is the port's (preferences/auto_switch_win.h); the choice, the schedule and
// the order of the steps are here.
#pragma once

#include <cstdint>
#include <string>

#include "app/settings.h"
#include "core/date_time.h"
#include "core/window_handle.h"
#include "host/host_windows.h"

namespace retracer {

class Prompts;
class WindowList;

// The host's menu command that opens its Preferences dialog.
inline constexpr int kHostCmdPreferences = 42774;
// The page of the host's Preferences dialog that holds the Every/Never choice.
inline constexpr int kMailCheckPage = 2;
// How long the dialog is waited for after the menu command, and its page's buttons after the page change.
inline constexpr uint32_t kPreferencesWaitMs = 5000;
inline constexpr uint32_t kPageButtonsWaitMs = 5000;
// How long a run nobody started by hand waits for the host to end its transfer before it gives up.
inline constexpr uint32_t kUnattendedBusyWaitMs = 10000;

// A time of day as a clock number: hour × 100 + minute (23:00 is 2300, 8:05 is 805).
int ClockNumber(const CalendarTime& time);

// Whether `now` (a clock number) lies in the window from start to end. A window whose start is not before its
// end runs over midnight; with start equal to end it is the whole day.
bool InAutoCheckWindow(const TRetracerSettings& settings, int now);

// The handles found in the host's Preferences dialog.
struct PreferencesControls {
  WindowHandle Tab = 0;
  WindowHandle OK = 0;
  WindowHandle Every = 0;
  WindowHandle Never = 0;
};

// Takes one descendant of the dialog (its class name and caption as CP932 or English bytes) into the set; a
// later match replaces an earlier one.
void CollectPreferencesControl(PreferencesControls& controls, WindowHandle window, const std::string& className,
                               const std::string& caption);

// The host's open Preferences dialog: the first top-level window of the host's process, in a fresh snapshot,
// whose whole caption is the dialog's Japanese or English caption; 0 when there is none.
WindowHandle FindPreferencesWindow(const HostWindows& host, WindowList& windows);

// What the switch needs of the host's windows and of the program's message loop.
class HostPreferencesPort {
 public:
  virtual ~HostPreferencesPort() = default;
  virtual bool IsHostReceiving() = 0;
  // The host's MDI window is known and enabled.
  virtual bool MdiEnabled() = 0;
  virtual void EnableMdi(bool enable) = 0;
  // Posts the menu command that opens the Preferences dialog to the host's main window.
  virtual void OpenPreferences() = 0;
  // Lets the program's message queue run once (timer ticks and the host's reports are handled meanwhile).
  virtual void ProcessMessages() = 0;
  // A short pause between two looks at the host, with the program's messages handled.
  virtual void Pause() = 0;
  virtual uint32_t TickCount() = 0;
  // Walks the dialog's descendants with CollectPreferencesControl.
  virtual void CollectControls(WindowHandle dialog, PreferencesControls& controls) = 0;
  virtual int SelectedPage(WindowHandle tab) = 0;
  virtual void ShowPage(WindowHandle tab, int page) = 0;  // posted, as a click on the tab would be
  virtual void Click(WindowHandle button) = 0;
};

enum class SwitchResult {
  kNotRun,    // the switch is off, a dialog of the program is up, or a run is already under way
  kSwitched,  // the host took Every or Never
  kGaveUp,    // the host stayed busy: the user said No, or a run nobody started waited in vain
  kFailed,    // the dialog or its controls did not show; the message has been shown
};

// Who started a run: the user (the preferences dialog was accepted), who is at the desk to answer the busy
// question; or the timer and the attach, which may run with nobody there and so never wait on a question.
enum class SwitchStart { kByUser, kUnattended };

class AutoSwitcher {
 public:
  AutoSwitcher(HostPreferencesPort& port, Prompts& prompts, WindowList& windows)
      : port_(port), prompts_(prompts), windows_(windows) {}

  // AutoSwitchMailCheck: one run at clock number `now`. The choice is made at its start and holds for the
  // whole run. A run started while another waits does nothing. The host's MDI window is enabled again on
  // every way out.
  SwitchResult Run(const HostWindows& host, const TRetracerSettings& settings, bool modalActive, int now,
                   SwitchStart start);
  bool Running() const { return running_; }

 private:
  bool WaitUntilIdle(SwitchStart start);
  SwitchResult Drive(const HostWindows& host, bool every);
  void ShowError(const std::string& text);

  HostPreferencesPort& port_;
  Prompts& prompts_;
  WindowList& windows_;
  bool running_ = false;
};

// The timer's part: the switch runs at the first tick of the start minute and of the end minute, once each
// (the latch FAutoSwitchDone, cleared by the first tick of a minute that reads second 0). A scheduled run that
// gave up because the host stayed busy is tried again at the first tick of each following minute until one
// gets through, so that a transfer at the scheduled minute does not cost the whole period.
class AutoSwitchSchedule {
 public:
  // Whether this tick runs the switch.
  bool Due(const CalendarTime& now, const TRetracerSettings& settings, bool modalActive);
  // After the run that Due asked for.
  void Ran(SwitchResult result, const CalendarTime& now);
  // After the run at the attach: one that gave up is tried again like a scheduled one.
  void RanAtAttach(SwitchResult result, const CalendarTime& now);
  bool Done() const { return FAutoSwitchDone; }
  bool RetryPending() const { return retry_; }

 private:
  void Remember(SwitchResult result, const CalendarTime& now);

  bool FAutoSwitchDone = false;
  bool scheduled_ = false;     // the run Due asked for is the start or end minute's
  bool retry_ = false;         // a run nobody started gave up on a busy host
  int lastTriedMinute_ = -1;   // the clock number of the minute it gave up in
};

}  // namespace retracer
