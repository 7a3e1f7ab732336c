// The daily Every/Never switch: the window of the day, the timer's schedule, and the run that drives the host's
// Preferences dialog, against a host dialog in memory.
#include "preferences/auto_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/host_labels.h"
#include "resources/resource_ids.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/fake_window_list.h"

namespace retracer {
namespace {

using testing::FakePrompts;
using testing::FakeWindowList;

// Builds settings with the daily switch turned on and the given start and end, all other fields at
// their defaults. The hours and minutes are not checked here, so a test can pass 25 or 60 to get a
// time that no clock shows.
TRetracerSettings Window(int startHour, int startMinute, int endHour, int endMinute) {
  TRetracerSettings s;
  s.UseAutoChange = true;
  s.AutoChangeStartHour = startHour;
  s.AutoChangeStartMinute = startMinute;
  s.AutoChangeEndHour = endHour;
  s.AutoChangeEndMinute = endMinute;
  return s;
}

// The time of day is given as hour times 100 plus minute, so 759 is 7:59. The start is inside the
// window and the end is outside it. For 23:00 to 8:00, 759 gives Every and 800 gives Never. A
// window whose start is after its end wraps over midnight, which is why 0 gives Every there.
TEST(AutoCheckWindow, EveryInsideTheWindowNeverOutside) {
  struct Case {
    TRetracerSettings window;
    int now;
    bool every;
  } cases[] = {
      // Over midnight (the defaults).
      {Window(23, 0, 8, 0), 759, true},
      {Window(23, 0, 8, 0), 800, false},
      {Window(23, 0, 8, 0), 2259, false},
      {Window(23, 0, 8, 0), 2300, true},
      {Window(23, 0, 8, 0), 0, true},
      // Within a day: the start belongs to it, the end does not.
      {Window(9, 0, 17, 30), 900, true},
      {Window(9, 0, 17, 30), 1729, true},
      {Window(9, 0, 17, 30), 1730, false},
      {Window(9, 0, 17, 30), 0, false},
      {Window(9, 0, 17, 30), 859, false},
      // Start equal to end: the whole day.
      {Window(6, 15, 6, 15), 615, true},
      {Window(6, 15, 6, 15), 614, true},
      {Window(6, 15, 6, 15), 2359, true},
  };
  // The failure message spells out the window and the time, so a failing row is named without a
  // debugger.
  for (const Case& c : cases)
    EXPECT_EQ(InAutoCheckWindow(c.window, c.now), c.every)
        << c.window.AutoChangeStartHour << ":" << c.window.AutoChangeStartMinute << "-" << c.window.AutoChangeEndHour
        << ":" << c.window.AutoChangeEndMinute << " at " << c.now;
}

// Only the time of day varies. The date fields stay fixed, so no run can depend on a change of
// day.
CalendarTime At(int hour, int minute, int second) { return CalendarTime{2026, 12, 13, hour, minute, second, 0}; }

// The ticks of the timer over a stretch of time (one a second), and which of them ran the switch.
struct Ticks {
  // This is the object under test. It keeps its latch across every tick made through this struct.
  AutoSwitchSchedule schedule;
  // Each entry has the form hour:minute:second without zero padding, so a run at 23:00:00 is
  // stored as "23:0:0".
  std::vector<std::string> ran;
  // This is what each run reports back to the schedule. It defaults to a switch that went through
  // and can be replaced to simulate a busy host or a failure.
  std::function<SwitchResult()> result = [] { return SwitchResult::kSwitched; };
  // This is passed to Due as the flag saying a dialog of the program is up.
  bool modal = false;

  // Due is asked first. Only a due tick is recorded and reported with Ran, and Ran must see the
  // same time as Due so the schedule can latch that minute.
  void Tick(const TRetracerSettings& s, const CalendarTime& t) {
    if (!schedule.Due(t, s, modal)) return;
    ran.push_back(std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second));
    schedule.Ran(result(), t);
  }
  // Converts the start to seconds after midnight and steps `step` seconds per tick, wrapping at 24
  // hours. For example, 22:58:00 becomes 82680, and 240 ticks reach 23:01:59.
  void Run(const TRetracerSettings& s, int hour, int minute, int second, int count, int step = 1) {
    int total = (hour * 60 + minute) * 60 + second;
    for (int i = 0; i < count; ++i, total += step)
      Tick(s, At(total / 3600 % 24, total / 60 % 60, total % 60));
  }
};

// Every tick of 23:00 and of 8:00 is due by the clock, but only the first one in each minute runs.
// The ticks before 23:00 and after 8:00 run nothing.
TEST(AutoSwitchSchedule, RunsOnceAtTheFirstTickOfTheStartAndTheEndMinute) {
  Ticks ticks;
  const TRetracerSettings s = Window(23, 0, 8, 0);
  ticks.Run(s, 22, 58, 0, 4 * 60);  // 22:58:00 to 23:01:59
  ticks.Run(s, 7, 59, 30, 120);     // 7:59:30 to 8:01:29
  EXPECT_EQ(ticks.ran, (std::vector<std::string>{"23:0:0", "8:0:0"}));
}

// When the start and the end are the same minute, the run happens once, at 12:00:00, and not once
// for each role.
TEST(AutoSwitchSchedule, StartEqualToEndSwitchesOnceADay) {
  Ticks ticks;
  ticks.Run(Window(12, 0, 12, 0), 11, 59, 0, 180);
  EXPECT_EQ(ticks.ran, (std::vector<std::string>{"12:0:0"}));
}

TEST(AutoSwitchSchedule, NothingRunsWhileOffWhileADialogIsUpOrForTimesNoClockShows) {
  Ticks off;
  TRetracerSettings s = Window(23, 0, 8, 0);
  s.UseAutoChange = false;
  // 30 ticks from 22:59:50 cover 23:00:00 to 23:00:19, so the start minute is passed through while
  // the switch is off.
  off.Run(s, 22, 59, 50, 30);
  EXPECT_TRUE(off.ran.empty());

  // A minute whose ticks all fall while a dialog is up passes, and nothing catches up on it.
  Ticks modal;
  modal.modal = true;
  // 80 ticks cover 22:59:50 to 23:01:09, which includes every tick of 23:00. The next run picks up
  // at 23:01:10, and the missed minute is not made up.
  modal.Run(Window(23, 0, 8, 0), 22, 59, 50, 80);
  modal.modal = false;
  modal.Run(Window(23, 0, 8, 0), 23, 1, 10, 60);
  EXPECT_TRUE(modal.ran.empty());

  // An hour of 25 (edited by hand) never equals a clock number.
  Ticks outside;
  // 24 × 60 ticks 60 seconds apart land on second 0 of every minute of the day. Even so, start
  // hour 25 and end minute 60 never match.
  outside.Run(Window(25, 0, 8, 60), 0, 0, 0, 24 * 60, 60);
  EXPECT_TRUE(outside.ran.empty());
}

TEST(AutoSwitchSchedule, AnEndMinuteRightAfterTheStartMinuteNeedsATickAtSecondZero) {
  // Ticks a little over a second apart skip second 0 of 23:01: the latch of 23:00 still stands then.
  Ticks skipping;
  // Three ticks at 23:00:00, 23:00:59 and 23:01:01 in turn. None of them falls on second 0 of
  // 23:01.
  skipping.Tick(Window(23, 0, 23, 1), At(23, 0, 0));
  skipping.Tick(Window(23, 0, 23, 1), At(23, 0, 59));
  skipping.Tick(Window(23, 0, 23, 1), At(23, 1, 1));
  EXPECT_EQ(skipping.ran, (std::vector<std::string>{"23:0:0"}));

  Ticks exact;
  // Here the second-by-second ticks include 23:01:00, so the end minute runs as well.
  exact.Run(Window(23, 0, 23, 1), 23, 0, 0, 120);
  EXPECT_EQ(exact.ran, (std::vector<std::string>{"23:0:0", "23:1:0"}));
}

TEST(AutoSwitchSchedule, ARunThatGaveUpOnABusyHostIsTriedAgainEachMinuteUntilItGetsThrough) {
  Ticks ticks;
  int busyRuns = 2;
  // The post-decrement returns kGaveUp while busyRuns is 2 and then 1, and kSwitched from the
  // third run on.
  ticks.result = [&] { return busyRuns-- > 0 ? SwitchResult::kGaveUp : SwitchResult::kSwitched; };
  // 300 ticks from 22:59:58 end at 23:04:57. The retries land at second 0 of 23:01 and 23:02, and
  // nothing runs after the switch at 23:02.
  ticks.Run(Window(23, 0, 8, 0), 22, 59, 58, 5 * 60);
  EXPECT_EQ(ticks.ran, (std::vector<std::string>{"23:0:0", "23:1:0", "23:2:0"}));

  // A run that failed with a message is not repeated.
  Ticks failed;
  // A run that fails is recorded like a successful one, so no retry follows.
  failed.result = [] { return SwitchResult::kFailed; };
  failed.Run(Window(23, 0, 8, 0), 22, 59, 58, 5 * 60);
  EXPECT_EQ(failed.ran, (std::vector<std::string>{"23:0:0"}));
}

// A run at attach time that gave up at 10:15:20 is retried at 10:16:00, although 10:16 is neither
// the start nor the end. The 100 ticks reach 10:17:00, and that tick does not run again.
TEST(AutoSwitchSchedule, TheAttachRunThatGaveUpIsTriedAgainAtTheNextMinute) {
  Ticks ticks;
  ticks.schedule.RanAtAttach(SwitchResult::kGaveUp, At(10, 15, 20));
  ticks.Run(Window(23, 0, 8, 0), 10, 15, 21, 100);
  EXPECT_EQ(ticks.ran, (std::vector<std::string>{"10:16:0"}));
}

// A control is matched by its class name and its caption.
TEST(PreferencesControls, TheButtonsAreKnownByTheirCaptionsInBothLanguages) {
  PreferencesControls c;
  // The Japanese caption still matches with text after it, while the English ones must match as a
  // whole.
  const std::string jaEvery = std::string(kJaEvery) + " 10";
  CollectPreferencesControl(c, 1, "SysTabControl32", "");
  CollectPreferencesControl(c, 2, "Button", "OK");
  CollectPreferencesControl(c, 3, "Button", jaEvery);
  CollectPreferencesControl(c, 4, "Button", kJaNever);
  // The English caption carries its accelerator ampersand, as in "E&very". A bare "Every" is not
  // taken.
  CollectPreferencesControl(c, 5, "Button", "Every");   // not the English caption
  CollectPreferencesControl(c, 6, "Static", "&Never");  // not a button
  // The trailing space makes this caption differ from "OK", so the earlier match stays.
  CollectPreferencesControl(c, 7, "Button", "OK ");
  EXPECT_EQ(c.Tab, 1u);
  EXPECT_EQ(c.OK, 2u);
  EXPECT_EQ(c.Every, 3u);
  EXPECT_EQ(c.Never, 4u);
  // A later match replaces an earlier one; the English ones are whole captions.
  CollectPreferencesControl(c, 8, "Button", "E&very");
  CollectPreferencesControl(c, 9, "Button", "&Never");
  EXPECT_EQ(c.Every, 8u);
  EXPECT_EQ(c.Never, 9u);
}

// These are process ids. A window only counts as the host's own when its process equals the main
// frame's.
constexpr uint32_t kHostProcess = 40, kOtherProcess = 41;
// These are fixed window handles. The fake host hands them out as its dialog and controls.
constexpr WindowHandle kMainFrame = 100, kMdi = 101, kDialog = 200, kTab = 201, kOk = 202, kEvery = 203, kNever = 204;

// A Preferences window is found only by an exact caption, in either language, and only in the
// host's own process. A result of 0 means none was found.
TEST(FindPreferencesWindow, TheWholeCaptionInEitherLanguageAndOnlyTheHostsOwn) {
  HostWindows host;
  host.MainFrame = kMainFrame;
  FakeWindowList windows;
  // Ties the main frame to the host process, so the lookup can tell the host's windows from other
  // windows.
  windows.SetProcess(kMainFrame, kHostProcess);
  // This title is right, but the window belongs to another process.
  windows.Add(300, kOtherProcess, "Preferences");
  // This window is in the right process, but its caption is longer than the exact title.
  windows.Add(301, kHostProcess, "Preferences - Account");
  EXPECT_EQ(FindPreferencesWindow(host, windows), 0u);
  windows.Add(302, kHostProcess, kJaPreferences);
  EXPECT_EQ(FindPreferencesWindow(host, windows), 302u);
  windows.Remove(302);
  windows.Add(303, kHostProcess, "Preferences");
  EXPECT_EQ(FindPreferencesWindow(host, windows), 303u);
  // With no main frame there is no host process to compare against, so nothing is found.
  HostWindows gone;
  EXPECT_EQ(FindPreferencesWindow(gone, windows), 0u);
}

// The host's Preferences dialog in memory: it opens some polls after the menu command, makes the third page's
// buttons some polls after that page is shown, and takes Every or Never when OK is clicked.
class FakeHostPreferences final : public HostPreferencesPort {
 public:
  // Puts the main frame in the host process, so the dialog that OpenDialogNow adds passes
  // FindPreferencesWindow.
  explicit FakeHostPreferences(FakeWindowList& windows) : windows_(windows) {
    windows_.SetProcess(kMainFrame, kHostProcess);
  }

  // What the host does.
  int receivingPolls = 0;       // IsHostReceiving says true this many times
  // When this is false, MdiEnabled reports false whatever EnableMdi set.
  bool mdiFound = true;
  int opensAfterPolls = 2;      // -1: the dialog never opens
  int buttonsAfterPolls = 2;    // -1: the page never shows its buttons
  bool hasTab = true, hasOk = true;
  int controlsAfterPolls = 0;   // the dialog's window is seen before its controls are made
  // Each poll advances TickCount by this many milliseconds, so a poll count is a time. For
  // example, 49 polls take 4.9 seconds.
  uint32_t msPerPoll = 100;

  // What it went through.
  std::vector<std::string> log;
  bool mdiEnabled = true;
  bool dialogOpen = false;
  int page = 0;
  // This is the choice clicked last, committed only when OK is clicked. It stays "unchanged" if OK
  // is never clicked.
  std::string check = "unchanged";

  // Tests also call this directly, to simulate a dialog the user left open on a given page. The
  // dialog's window appears at once, and its controls appear controlsAfterPolls polls later.
  void OpenDialogNow(int onPage) {
    dialogOpen = true;
    page = onPage;
    controlsMissing_ = controlsAfterPolls;
    windows_.Add(kDialog, kHostProcess, "Preferences");
  }

  // Reports true for the first receivingPolls calls and false after that. This models a host that
  // stays busy for a fixed number of checks.
  bool IsHostReceiving() override {
    if (receivingPolls > 0) {
      --receivingPolls;
      return true;
    }
    return false;
  }
  bool MdiEnabled() override { return mdiFound && mdiEnabled; }
  void EnableMdi(bool enable) override {
    mdiEnabled = enable;
    log.push_back(enable ? "mdi on" : "mdi off");
  }
  // The dialog appears on the opensAfterPolls-th poll after this call, on page 0. A value of -1
  // leaves opening_ negative, so the dialog never appears.
  void OpenPreferences() override {
    log.push_back("open");
    opening_ = opensAfterPolls;
  }
  // Both message pumping and pausing count as polls, so every wait of the switcher advances the
  // fake clock.
  void ProcessMessages() override { Poll(); }
  void Pause() override { Poll(); }
  uint32_t TickCount() override { return now_; }
  // Returns nothing until the dialog is open, asked for by its own handle, and its controls are
  // made. Every and Never appear only on the mail-check page, and only after the countdown started
  // by ShowPage ends.
  void CollectControls(WindowHandle dialog, PreferencesControls& c) override {
    if (!dialogOpen || dialog != kDialog || controlsMissing_ > 0) return;
    if (hasTab) CollectPreferencesControl(c, kTab, "SysTabControl32", "");
    if (hasOk) CollectPreferencesControl(c, kOk, "Button", "OK");
    if (page == kMailCheckPage && buttonsMade_) {
      CollectPreferencesControl(c, kEvery, "Button", "E&very");
      CollectPreferencesControl(c, kNever, "Button", "&Never");
    }
  }
  int SelectedPage(WindowHandle tab) override { return tab == kTab ? page : -1; }
  // Starts the countdown after which the page's buttons exist. A value of -1 leaves the buttons
  // unmade.
  void ShowPage(WindowHandle, int shown) override {
    log.push_back("page " + std::to_string(shown));
    page = shown;
    making_ = buttonsAfterPolls;
  }
  // Every and Never only record a choice. OK commits that choice to `check` and removes the
  // dialog's window, as the host would.
  void Click(WindowHandle button) override {
    if (button == kEvery) log.push_back("every"), choice_ = "every";
    if (button == kNever) log.push_back("never"), choice_ = "never";
    if (button == kOk) {
      log.push_back("ok");
      check = choice_;
      dialogOpen = false;
      windows_.Remove(kDialog);
    }
  }

 private:
  // Opening comes before the controls countdown in the same poll. As a result, a dialog opened
  // here with controlsAfterPolls 3 shows its controls two polls later.
  void Poll() {
    now_ += msPerPoll;
    if (opening_ > 0 && --opening_ == 0) OpenDialogNow(0);
    if (making_ > 0 && --making_ == 0) buttonsMade_ = true;
    if (controlsMissing_ > 0) --controlsMissing_;
  }

  FakeWindowList& windows_;
  // The clock starts at a nonzero tick count. The switcher's waits are measured as differences
  // from their own start.
  uint32_t now_ = 1000;
  // A value of -1 means no open command is pending.
  int opening_ = -1;
  int making_ = -1;
  int controlsMissing_ = 0;
  bool buttonsMade_ = false;
  std::string choice_ = "unchanged";
};

// A fresh host, window list, prompts and switcher are made for each test.
class AutoSwitch : public ::testing::Test {
 protected:
  AutoSwitch() {
    host_.MainFrame = kMainFrame;
    host_.MdiWindow = kMdi;
  }
  // `now` is hour times 100 plus minute, checked against the 23:00 to 8:00 window in settings_. By
  // default the run is unattended and no dialog of the program is up.
  SwitchResult Run(int now, SwitchStart start = SwitchStart::kUnattended, bool modal = false) {
    return switcher_.Run(host_, settings_, modal, now, start);
  }
  // The messages shown, by their texts.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& a : prompts_.asked) out.push_back(a.text + " | " + a.caption);
    return out;
  }

  HostWindows host_;
  FakeWindowList windows_;
  // Members are built in declaration order. windows_ must exist before the port that registers
  // into it, and the port and prompts must exist before switcher_ takes them.
  FakeHostPreferences port_{windows_};
  FakePrompts prompts_;
  AutoSwitcher switcher_{port_, prompts_, windows_};
  TRetracerSettings settings_ = Window(23, 0, 8, 0);
};

// 23:30 lies in the window, so Every is clicked. The MDI window is off from before the command
// until after OK.
TEST_F(AutoSwitch, OpensTheHostsDialogShowsItsThirdPageAndClicksTheChoiceAndOk) {
  EXPECT_EQ(Run(2330), SwitchResult::kSwitched);
  EXPECT_EQ(port_.check, "every");
  EXPECT_EQ(port_.log, (std::vector<std::string>{"mdi off", "open", "page 2", "every", "ok", "mdi on"}));
  EXPECT_TRUE(prompts_.asked.empty());

  // 12:00 lies outside the window, so the same switcher picks Never.
  EXPECT_EQ(Run(1200), SwitchResult::kSwitched);
  EXPECT_EQ(port_.check, "never");
}

// With a dialog already up on page 1, no open command is sent. The run moves that dialog to the
// page shown as "page 2" and closes it with OK.
TEST_F(AutoSwitch, ADialogTheUserLeftOpenOnAnotherPageIsUsedAndClosed) {
  port_.OpenDialogNow(1);
  EXPECT_EQ(Run(900), SwitchResult::kSwitched);
  EXPECT_EQ(port_.log, (std::vector<std::string>{"mdi off", "page 2", "never", "ok", "mdi on"}));
  EXPECT_FALSE(port_.dialogOpen);
}

// A run started by the user is also refused while a dialog is up. Neither refusal touches the
// host.
TEST_F(AutoSwitch, NothingRunsWhenOffOrWhileADialogOfTheProgramIsUp) {
  settings_.UseAutoChange = false;
  EXPECT_EQ(Run(2330), SwitchResult::kNotRun);
  settings_.UseAutoChange = true;
  EXPECT_EQ(Run(2330, SwitchStart::kByUser, true), SwitchResult::kNotRun);
  EXPECT_TRUE(port_.log.empty());
}

TEST_F(AutoSwitch, EachFailureShowsItsMessageAndGivesTheMdiWindowBack) {
  struct Case {
    const char* name;
    std::function<void(FakeHostPreferences&)> host;
    std::string message;
  } cases[] = {
      {"never opens", [](FakeHostPreferences& h) { h.opensAfterPolls = -1; }, "#65286 | #65299"},
      {"no tab control", [](FakeHostPreferences& h) { h.hasTab = false; }, "Cannot Find TabControl! | #65299"},
      {"no OK button", [](FakeHostPreferences& h) { h.hasOk = false; }, "Cannot find Button! | #65299"},
      {"page without its buttons", [](FakeHostPreferences& h) { h.buttonsAfterPolls = -1; },
       "Cannot find Button! | #65299"},
  };
  // Each case builds its own window list, host, prompts and switcher, so one failure leaves
  // nothing behind for the next.
  for (const Case& c : cases) {
    FakeWindowList windows;
    FakeHostPreferences port(windows);
    c.host(port);
    FakePrompts prompts;
    AutoSwitcher switcher(port, prompts, windows);
    EXPECT_EQ(switcher.Run(host_, settings_, false, 2330, SwitchStart::kUnattended), SwitchResult::kFailed) << c.name;
    ASSERT_EQ(prompts.asked.size(), 1u) << c.name;
    EXPECT_EQ(prompts.asked[0].text + " | " + prompts.asked[0].caption, c.message) << c.name;
    // Each failure is shown as an error box with only an OK button.
    EXPECT_EQ(prompts.asked[0].flags, kMbOk | kMbIconError) << c.name;
    // Even on failure, the MDI window is enabled again, and that is the last thing done to the
    // host.
    EXPECT_TRUE(port.mdiEnabled) << c.name;
    EXPECT_EQ(port.log.back(), "mdi on") << c.name;
    EXPECT_EQ(port.check, "unchanged") << c.name;
  }
}

// 49 polls of 100 ms each is 4.9 seconds, which is inside both bounds of 5 seconds.
TEST_F(AutoSwitch, TheWaitsAreBounded) {
  // The dialog is waited for 5 s after the command, the page's buttons 5 s after the page change.
  port_.opensAfterPolls = 49;  // 4.9 s
  port_.buttonsAfterPolls = 49;
  EXPECT_EQ(Run(2330), SwitchResult::kSwitched);

  FakeWindowList windows;
  FakeHostPreferences slow(windows);
  // 52 polls is 5.2 seconds, so the switcher stops waiting for the dialog and fails.
  slow.opensAfterPolls = 52;
  FakePrompts prompts;
  AutoSwitcher switcher(slow, prompts, windows);
  EXPECT_EQ(switcher.Run(host_, settings_, false, 2330, SwitchStart::kUnattended), SwitchResult::kFailed);
}

TEST_F(AutoSwitch, ADialogSeenBeforeItsControlsAreMadeIsWaitedFor) {
  // Here the dialog's window shows up before its controls do. The switcher keeps polling instead
  // of failing on the first empty look.
  port_.controlsAfterPolls = 3;
  EXPECT_EQ(Run(2330), SwitchResult::kSwitched);
  EXPECT_EQ(port_.check, "every");
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(AutoSwitch, TheUserIsAskedWhileTheHostReceivesAndEachYesLooksAgain) {
  // The first two checks find the host receiving, so the user is asked twice. Each Yes makes the
  // switcher check again, and the third check finds the host free.
  port_.receivingPolls = 2;
  prompts_.AnswerBox(kIdYes);
  prompts_.AnswerBox(kIdYes);
  EXPECT_EQ(Run(2330, SwitchStart::kByUser), SwitchResult::kSwitched);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"#65285 | #65298", "#65285 | #65298"}));
  EXPECT_EQ(prompts_.asked[0].flags, kMbYesNo | kMbIconQuestion);
  EXPECT_EQ(port_.check, "every");
}

TEST_F(AutoSwitch, NoLeavesTheHostAsItWas) {
  // A missing MDI window counts as busy, the same as a host that is receiving. No gives up before
  // anything is disabled or opened.
  port_.mdiFound = false;  // counts as busy
  prompts_.AnswerBox(kIdNo);
  EXPECT_EQ(Run(2330, SwitchStart::kByUser), SwitchResult::kGaveUp);
  EXPECT_TRUE(port_.log.empty());
  EXPECT_EQ(port_.check, "unchanged");
}

TEST_F(AutoSwitch, ARunNobodyStartedWaitsForABusyHostWithoutAskingAndThenGivesUp) {
  // 30 polls take 3 seconds. An unattended run waits that long without asking and then switches.
  port_.receivingPolls = 30;  // 3 s
  EXPECT_EQ(Run(2330), SwitchResult::kSwitched);
  EXPECT_TRUE(prompts_.asked.empty());

  port_.receivingPolls = 1000;  // 100 s
  EXPECT_EQ(Run(2330), SwitchResult::kGaveUp);
  EXPECT_TRUE(prompts_.asked.empty());
  // Fewer than 150 polls were used, which is about the 10-second bound at 100 ms each. After that
  // the run gave up with the MDI window enabled.
  EXPECT_GT(port_.receivingPolls, 850);  // it stopped at its bound of 10 s
  EXPECT_TRUE(port_.mdiEnabled);
}

TEST_F(AutoSwitch, ARunStartedWhileAnotherWaitsDoesNothing) {
  // A timer tick handled while the run waits for the dialog starts the switch again.
  SwitchResult inner = SwitchResult::kSwitched;
  // Forwards every call to the fixture's host, but runs `once` inside the first message pump. This
  // simulates a timer tick handled during the wait.
  struct Nesting final : HostPreferencesPort {
    HostPreferencesPort& port;
    std::function<void()> once;
    explicit Nesting(HostPreferencesPort& p) : port(p) {}
    bool IsHostReceiving() override { return port.IsHostReceiving(); }
    bool MdiEnabled() override { return port.MdiEnabled(); }
    void EnableMdi(bool e) override { port.EnableMdi(e); }
    void OpenPreferences() override { port.OpenPreferences(); }
    void ProcessMessages() override {
      // std::exchange clears `once` before calling it. Without that, the nested run's own message
      // pumping would start yet another run.
      if (once) std::exchange(once, nullptr)();
      port.ProcessMessages();
    }
    void Pause() override { port.Pause(); }
    uint32_t TickCount() override { return port.TickCount(); }
    void CollectControls(WindowHandle d, PreferencesControls& c) override { port.CollectControls(d, c); }
    int SelectedPage(WindowHandle t) override { return port.SelectedPage(t); }
    void ShowPage(WindowHandle t, int p) override { port.ShowPage(t, p); }
    void Click(WindowHandle b) override { port.Click(b); }
  } nesting(port_);
  AutoSwitcher switcher(nesting, prompts_, windows_);
  // The nested run uses the same switcher while the outer run is still waiting.
  nesting.once = [&] { inner = switcher.Run(host_, settings_, false, 2330, SwitchStart::kUnattended); };
  EXPECT_EQ(switcher.Run(host_, settings_, false, 2330, SwitchStart::kUnattended), SwitchResult::kSwitched);
  EXPECT_EQ(inner, SwitchResult::kNotRun);
  EXPECT_TRUE(prompts_.asked.empty());
  // Only the outer run touched the host, as the single sequence in the log shows.
  EXPECT_EQ(port_.log, (std::vector<std::string>{"mdi off", "open", "page 2", "every", "ok", "mdi on"}));
}

}  // namespace
}  // namespace retracer
