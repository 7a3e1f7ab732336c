// The daily Every/Never switch: the window of the day, the timer's schedule and the run that drives the host's
// Preferences dialog.
#include "preferences/auto_switch.h"

#include "core/host_labels.h"
#include "core/prompts.h"
#include "host/window_list.h"
#include "resources/resource_ids.h"

namespace retracer {
namespace {

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Gives clock numbers, so 8:05 is 805 and windows compare as plain integers.
int StartOf(const TRetracerSettings& s) { return s.AutoChangeStartHour * 100 + s.AutoChangeStartMinute; }
int EndOf(const TRetracerSettings& s) { return s.AutoChangeEndHour * 100 + s.AutoChangeEndMinute; }

}  // namespace

int ClockNumber(const CalendarTime& time) { return time.hour * 100 + time.minute; }

bool InAutoCheckWindow(const TRetracerSettings& settings, int now) {
  const int start = StartOf(settings), end = EndOf(settings);
  // The window is half-open: with start 800 and end 1700, 1659 is inside and 1700 is not. With
  // start 2300 and end 600, 2330 and 130 are inside and 1200 is not.
  if (start < end) return start <= now && now < end;
  return now >= start || now < end;
}

void CollectPreferencesControl(PreferencesControls& controls, WindowHandle window, const std::string& className,
                               const std::string& caption) {
  // The tab control is taken by class name alone. Captions are checked only on buttons, and Every
  // and Never match on their Japanese prefix or their exact English text.
  if (className == "SysTabControl32") controls.Tab = window;
  if (className != "Button") return;
  if (caption == "OK") controls.OK = window;
  if (StartsWith(caption, kJaEvery) || caption == "E&very") controls.Every = window;
  if (StartsWith(caption, kJaNever) || caption == "&Never") controls.Never = window;
}

WindowHandle FindPreferencesWindow(const HostWindows& host, WindowList& windows) {
  windows.Refresh();
  // Process 0 means the main frame is not in the snapshot, so no dialog can be found.
  const uint32_t process = windows.ProcessOf(host.MainFrame);
  if (process == 0) return 0;
  for (int i = 0; i < windows.Count(); ++i) {
    const TopWindow& w = windows.Item(i);
    if (w.ProcessId != process) continue;
    if (w.Caption == kJaPreferences || w.Caption == "Preferences") return w.Handle;
  }
  return 0;
}

SwitchResult AutoSwitcher::Run(const HostWindows& host, const TRetracerSettings& settings, bool modalActive,
                               int now, SwitchStart start) {
  if (modalActive || !settings.UseAutoChange || running_) return SwitchResult::kNotRun;
  running_ = true;
  // Clear resets running_ on every return below, whatever result comes back.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{running_};
  const bool every = InAutoCheckWindow(settings, now);
  if (!WaitUntilIdle(start)) return SwitchResult::kGaveUp;
  // WaitUntilIdle counts a disabled MDI window as busy, so the window is disabled only after the
  // wait. Enable turns it back on for every later return.
  port_.EnableMdi(false);
  struct Enable {
    HostPreferencesPort& port;
    ~Enable() { port.EnableMdi(true); }
  } enable{port_};
  return Drive(host, every);
}

bool AutoSwitcher::WaitUntilIdle(SwitchStart start) {
  const auto idle = [&] { return !port_.IsHostReceiving() && port_.MdiEnabled(); };
  if (start == SwitchStart::kUnattended) {
    // Nobody may be there to answer a question: wait a while for the transfer to end, then leave it to the
    // schedule's next try.
    const uint32_t began = port_.TickCount();
    while (!idle()) {
      // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
      if (port_.TickCount() - began >= kUnattendedBusyWaitMs) return false;
      port_.Pause();
    }
    return true;
  }
  // Each busy pass asks the user again: Yes looks at the host once more, and any other answer
  // gives up.
  while (!idle()) {
    port_.ProcessMessages();
    const int answer = prompts_.ShowMessageBox(prompts_.Text(IDS_AUTO_SWITCH_RECEIVING),
                                               prompts_.Text(IDS_CONFIRM_CAPTION2), 0, kMbYesNo | kMbIconQuestion);
    if (answer != kIdYes) return false;
  }
  return true;
}

SwitchResult AutoSwitcher::Drive(const HostWindows& host, bool every) {
  port_.ProcessMessages();
  WindowHandle dialog = FindPreferencesWindow(host, windows_);
  // The dialog is opened only when it is not already up. It is then polled for until it shows or
  // 5000 ms pass.
  if (dialog == 0) {
    port_.OpenPreferences();
    const uint32_t posted = port_.TickCount();
    for (;;) {
      port_.ProcessMessages();
      dialog = FindPreferencesWindow(host, windows_);
      if (dialog != 0 || port_.TickCount() - posted >= kPreferencesWaitMs) break;
      port_.Pause();
    }
  }
  if (dialog == 0) {
    ShowError(prompts_.Text(IDS_PREFERENCES_NOT_FOUND));
    return SwitchResult::kFailed;
  }

  // Another process can see the dialog's window before the host has made its controls: give them the same
  // time as the window itself.
  PreferencesControls controls;
  const uint32_t found = port_.TickCount();
  for (;;) {
    // Starting from an empty set each pass keeps only handles found in this walk. Tab and OK are
    // then checked one at a time so that the message names what is missing.
    controls = PreferencesControls{};
    port_.CollectControls(dialog, controls);
    if ((controls.Tab != 0 && controls.OK != 0) || port_.TickCount() - found >= kPreferencesWaitMs) break;
    port_.Pause();
    port_.ProcessMessages();
  }
  if (controls.Tab == 0) {
    ShowError("Cannot Find TabControl!");
    return SwitchResult::kFailed;
  }
  if (controls.OK == 0) {
    ShowError("Cannot find Button!");
    return SwitchResult::kFailed;
  }
  // ShowPage is posted, so the page change happens later; the loop below polls for its buttons.
  if (port_.SelectedPage(controls.Tab) != kMailCheckPage) port_.ShowPage(controls.Tab, kMailCheckPage);

  // The host makes the page's controls only when the page is first shown.
  const uint32_t shown = port_.TickCount();
  for (;;) {
    port_.ProcessMessages();
    // Only Every and Never are cleared, because Tab and OK are still needed for the click on OK.
    controls.Every = controls.Never = 0;
    port_.CollectControls(dialog, controls);
    if (controls.Every != 0 && controls.Never != 0) break;
    if (port_.TickCount() - shown >= kPageButtonsWaitMs) {
      ShowError("Cannot find Button!");
      return SwitchResult::kFailed;
    }
    port_.Pause();
  }
  // Every or Never is clicked first, then OK accepts the dialog with that choice.
  port_.Click(every ? controls.Every : controls.Never);
  port_.Click(controls.OK);
  return SwitchResult::kSwitched;
}

void AutoSwitcher::ShowError(const std::string& text) {
  prompts_.ShowMessageBox(text, prompts_.Text(IDS_ERROR_CAPTION), 0, kMbOk | kMbIconError);
}

bool AutoSwitchSchedule::Due(const CalendarTime& now, const TRetracerSettings& settings, bool modalActive) {
  // With a start of 2300, the tick at 23:00:00 clears the latch and the same tick is due. Ran then
  // sets the latch, so the later ticks of 23:00 are not due for the schedule.
  if (now.second == 0) FAutoSwitchDone = false;
  // Reset on each tick so that Ran sets the latch only after a start-minute or end-minute run.
  scheduled_ = false;
  if (!settings.UseAutoChange || modalActive) return false;
  const int clock = ClockNumber(now);
  if (!FAutoSwitchDone && (clock == StartOf(settings) || clock == EndOf(settings))) {
    scheduled_ = true;
    return true;
  }
  // A run that gave up at 2300 is tried again at the first tick of 2301. If it gives up again,
  // Remember moves lastTriedMinute_ on to 2301.
  return retry_ && clock != lastTriedMinute_;
}

void AutoSwitchSchedule::Ran(SwitchResult result, const CalendarTime& now) {
  // Only a scheduled run sets the latch; a retry run leaves it as it is.
  if (scheduled_) FAutoSwitchDone = true;
  Remember(result, now);
}

void AutoSwitchSchedule::RanAtAttach(SwitchResult result, const CalendarTime& now) { Remember(result, now); }

void AutoSwitchSchedule::Remember(SwitchResult result, const CalendarTime& now) {
  // kGaveUp arms the retry, kSwitched and kFailed end it, and kNotRun leaves it unchanged.
  if (result == SwitchResult::kGaveUp) {
    retry_ = true;
    lastTriedMinute_ = ClockNumber(now);
  } else if (result != SwitchResult::kNotRun) {
    retry_ = false;
  }
}

}  // namespace retracer
