// The shell's portable parts against the fakes of their seams: the About box through the prompts, what the
// attach hands the hook library, and the random source the program seeds from the clock.
#include <gtest/gtest.h>

#include <set>

#include "app/about.h"
#include "app/hook_setup.h"
#include "core/clock.h"
#include "resources/resource_ids.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/recording_hook_library.h"

namespace retracer {
namespace {

using testing::FakePrompts;

TEST(About, ShowsBothVersionsAndOpensTheDocumentOnYes) {
  struct Case {
    const char* what;
    const char* program;
    const char* hook;
    int answer;           // to the About box; 0: no box
    bool documentThere;
    bool opened;
    unsigned error;       // the error box that follows; 0: none
  } cases[] = {
      {"Yes opens the document", "3.0.0.0", "3.0.0.0", kIdYes, true, true, 0},
      {"No opens nothing", "3.0.0.0", "3.0.0.0", kIdNo, true, false, 0},
      {"Yes without the document says so", "3.0.0.0", "3.0.0.0", kIdYes, false, false, IDS_NO_DOCUMENTS},
      {"an empty version of the program", "", "3.0.0.0", 0, true, false, IDS_NO_VERSION_INFO},
      {"an empty version of the hook library", "3.0.0.0", "", 0, true, false, IDS_NO_VERSION_INFO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrompts prompts;
    prompts.texts[IDS_ABOUT_TEXT] = "Retracer %s, OVERHEAR.DLL %s";
    if (c.answer) prompts.AnswerBox(c.answer);
    bool opened = false;
    ShowAbout(prompts, c.program, c.hook, [&] { return opened = c.documentThere; });
    EXPECT_EQ(opened, c.opened);
    size_t next = 0;
    if (c.answer) {
      ASSERT_GT(prompts.asked.size(), next);
      EXPECT_EQ(prompts.asked[next].text, "Retracer 3.0.0.0, OVERHEAR.DLL 3.0.0.0");
      EXPECT_EQ(prompts.asked[next].caption, "#" + std::to_string(IDS_VERSION_CAPTION));
      EXPECT_EQ(prompts.asked[next].flags, kMbYesNo | kMbIconInformation);
      ++next;
    }
    if (c.error) {
      ASSERT_GT(prompts.asked.size(), next);
      EXPECT_EQ(prompts.asked[next].text, "#" + std::to_string(c.error));
      EXPECT_EQ(prompts.asked[next].caption, "#" + std::to_string(IDS_ERROR_CAPTION));
      EXPECT_EQ(prompts.asked[next].flags, kMbIconError);
      ++next;
    }
    EXPECT_EQ(prompts.asked.size(), next);
  }
}

TEST(HookSetup, TheAttachInstallsTheHooksOnTheHostsWindowsAndHandsOverEveryKeySlot) {
  testing::RecordingHookLibrary hook;
  HostWindows host;
  host.MainFrame = 1, host.FolderTree = 2, host.MailList = 3, host.FirstToolbar = 4, host.LastToolbar = 5;
  TRetracerSettings settings;
  settings.Keys[9] = 0x170;  // a slot without a command is handed over all the same
  settings.MouseWheel = true;
  InstallHooks(hook, 99, host, settings);
  // Reports go to our window; the key gate is the host's last toolbar.
  EXPECT_EQ(hook.calls, (std::vector<std::string>{"InitDLL 99 1 2 3 5", "ChangeHookEnable 1", "ChangeKeyScan",
                                                  "ChangeMouseWheel 1"}));
  EXPECT_EQ(hook.keys, settings.Keys);
}

TEST(Random, TheWholeSixteenBitRangeIsDrawn) {
  // The C library's generator of Windows stops at 32767: a made-up Message-Id would never carry the upper
  // half of its four hexadecimal digits.
  SeededRandom random(12345);
  std::set<int> topDigits;
  for (int i = 0; i < 2000; ++i) topDigits.insert(random.Next16() >> 12);
  EXPECT_EQ(topDigits.size(), 16u);
}

TEST(Random, StartsAtDifferentTimesDrawDifferentNumbers) {
  testing::FakeClock clock;
  auto draw = [&] {
    SeededRandom random = SeededRandom::FromClock(clock);
    std::vector<uint16_t> v;
    for (int i = 0; i < 4; ++i) v.push_back(random.Next16());
    return v;
  };
  const auto first = draw();
  EXPECT_EQ(draw(), first);  // the same moment, the same numbers
  clock.now.millisecond = 1;
  EXPECT_NE(draw(), first);
  clock.now.millisecond = 0;
  clock.now.day = 16;
  EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace retracer
