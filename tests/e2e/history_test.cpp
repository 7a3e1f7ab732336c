// Back and Next end to end: mails viewed in the stand-in host enter Retracer's history, and the keys pressed
// in the host, the buttons and the history menus select them again.
#include <gtest/gtest.h>

#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

TEST_F(Browsing, AltLeftInTheHostSelectsTheMailBeforeAndTheHostNeverSeesTheLeftKey) {
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 5);
  EXPECT_TRUE(IsWindowEnabled(back_));
  host().Request("clear");
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  const auto keys = host().Keys();
  EXPECT_FALSE(HasKey(keys, VK_LEFT));
  EXPECT_TRUE(HasKey(keys, VK_MENU));  // the Alt key's own events reach the host

  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #5"));
  EXPECT_FALSE(HasKey(host().Keys(), VK_RIGHT));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(next_) == "UnreadJump"; }));

  // Nothing ahead: Next is the host's Unread Jump.
  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
  const auto log = host().CommandLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().id, 128);
  EXPECT_FALSE(log.back().ctrl);
}

class BrowsingNoScroll : public Browsing {
 protected:
  void SetUp() override { Start("[Retracer]\r\nNoScroll=1\r\n"); }
};

TEST_F(BrowsingNoScroll, TheUnreadJumpHoldsCtrl) {
  View("\\Main\\InBox", 1);
  ClickWindowCentre(next_);
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
  EXPECT_TRUE(host().CommandLog().back().ctrl);
}

TEST_F(Browsing, BackAndNextCrossFoldersAndMailboxesAndSkipMailsThatAreGone) {
  View("\\Main\\InBox", 1);
  View("\\Main\\InBox", 6);
  View("\\Main\\Projects", 4);
  View("\\bob@mail.example.net\\InBox", 3);
  // The user opens InBox again and deletes the mail of row 6 there, without focusing a mail.
  ASSERT_TRUE(host().ClickTreeItem("\\Main\\InBox"));
  ASSERT_TRUE(host().WaitForState("folder", "\\Main\\InBox"));
  ASSERT_EQ(host().Request("delete 6"), "");
  Settle();

  // With no mail focused, Back first goes to the current entry.
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\bob@mail.example.net\\InBox #3"));
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #4"));
  // The deleted mail is skipped silently.
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(back_); }));
  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitShows("\\Main\\Projects #4"));
  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitShows("\\bob@mail.example.net\\InBox #3"));
}

TEST_F(Browsing, AMailWhoseRowMovedIsFoundByDateAndSizeAndOneWithoutDateBySubjectAndSize) {
  // The mail without a readable date in Projects, a mail of InBox, and one in another mailbox.
  View("\\Main\\Projects", 0);
  int undated = -1;
  for (const auto& r : host().Rows())
    if (r.date.empty()) undated = r.index;
  ASSERT_GE(undated, 0);
  View("\\Main\\Projects", undated);
  const std::string undatedSubject = host().Rows()[static_cast<size_t>(undated)].subject;
  View("\\Main\\InBox", 10);
  const std::string subject = host().Rows()[10].subject;
  View("\\bob@mail.example.net\\InBox", 0);
  const std::string bobSubject = host().Rows()[0].subject;
  // InBox is opened again and sorted the other way round, with no mail focused: its mail moves.
  ASSERT_TRUE(host().ClickTreeItem("\\Main\\InBox"));
  ASSERT_TRUE(host().WaitForState("folder", "\\Main\\InBox"));
  ASSERT_EQ(host().Request("sort 1 desc"), "");
  ASSERT_NE(host().Rows()[10].subject, subject);
  Settle();

  ClickWindowCentre(back_);  // no mail focused: the current entry first (its list is sorted too)
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + bobSubject; })) << Shown();
  EXPECT_EQ(host().StateOf("folder"), "\\bob@mail.example.net\\InBox");
  // Across the mailboxes the item data are void: the mail is found by its date and size.
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + subject; }))
      << Shown() << "; trace: " << Trace();
  EXPECT_EQ(host().StateOf("folder"), "\\Main\\InBox");
  EXPECT_NE(host().StateOf("focused"), "10");
  // A mail without a date by its subject and size.
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + undatedSubject; }))
      << Shown() << "; trace: " << Trace();
}

TEST_F(Browsing, TheBackMenuLeavesTheCurrentEntryOutAndItsThirdItemGoesThreeBack) {
  for (int row : {1, 2, 3, 4, 5}) View("\\Main\\InBox", row);
  // Four entries back (the current one, row 5, is left out); "Reference Jump" is not built yet.
  ASSERT_TRUE(ChooseFromPopupMenu(back_, retracer_.id(), "iiii", 2));
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  // The Next menu: three entries ahead, a separator, "Unread Jump"; its first item goes one ahead.
  ASSERT_TRUE(ChooseFromPopupMenu(next_, retracer_.id(), "iii-i", 0));
  EXPECT_TRUE(WaitShows("\\Main\\InBox #3"));
  // "Unread Jump" of the Next menu.
  ASSERT_TRUE(ChooseFromPopupMenu(next_, retracer_.id(), "ii-i", 3));
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
}

TEST_F(Browsing, AHundredVisitsKeepTheLastHundredAndANewVisitCutsWhatLayAhead) {
  for (int i = 0; i < 101; ++i) View("\\Main\\InBox", i % 2 == 0 ? 10 : 11);
  // The first visit (row 10) is gone: 99 steps back lead to the second one, and no further.
  int steps = 0;
  while (IsWindowEnabled(back_) && steps < 120) {
    const std::string before = Shown();
    ClickWindowCentre(back_);
    ++steps;
    // Each entry is the other row: the step is done when the host shows it and the buttons are back.
    ASSERT_TRUE(WaitUntil([&] { return Shown() != before; }, 3000)) << steps;
    WaitUntil([&] { return IsWindowEnabled(back_) || steps >= 99; }, 3000);
  }
  EXPECT_EQ(steps, 99);
  EXPECT_EQ(Shown(), "\\Main\\InBox #11");

  // Back twice, then a new visit: what lay ahead is gone and Next is the Unread Jump again.
  View("\\Main\\InBox", 20);
  View("\\Main\\InBox", 21);
  View("\\Main\\InBox", 22);
  ClickWindowCentre(back_);
  ASSERT_TRUE(WaitShows("\\Main\\InBox #21"));
  ClickWindowCentre(back_);
  ASSERT_TRUE(WaitShows("\\Main\\InBox #20"));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(next_) == "Next"; }));
  View("\\Main\\InBox", 30);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(next_) == "UnreadJump"; }));
}

}  // namespace
}  // namespace e2e
