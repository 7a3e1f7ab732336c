// Back and Next end to end: mails viewed in the stand-in host enter Retracer's history, and the keys pressed
// in the host, the buttons and the history menus select them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "hook/shared_block.h"
#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

// The host as hard to drive as a real one: its list filled a moment after the selection change, item data
// that are the row numbers of each fill and sort, unread counts in the folder labels, a tree that refuses
// selections for a moment after each change, and an attachment strip whose "Static" and list view come
// before the real ones in the window order.
class History : public Browsing {
 protected:
  void PrepareHost() override {
    for (const char* request : {"fill posted", "itemdata rows", "tree counts on", "tree busy 150", "extra on"}) {
      bool ok = false;
      host().Request(request, &ok);
      ASSERT_TRUE(ok) << request;
    }
  }
  void Ask(const std::string& request) {
    bool ok = false;
    host().Request(request, &ok);
    ASSERT_TRUE(ok) << request;
  }
  // The hook library's shared block as a library of the first layout leaves it when it fills it: without
  // the stamp that tells the layout version.
  bool FillBlockAsAnOlderLibrary() {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, overhear::kSharedBlockName);
    if (!mapping) return false;
    auto* block = static_cast<overhear::TOverhearShared*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, overhear::kSharedBlockSize));
    if (block) {
      __atomic_store_n(&block->LayoutStamp, 0u, __ATOMIC_SEQ_CST);
      UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
    return block != nullptr;
  }
  int RowWithSubject(const std::string& prefix) {
    for (const auto& r : host().Rows())
      if (r.subject.rfind(prefix, 0) == 0) return r.index;
    return -1;
  }
  std::string SubjectShown() { return host().StateOf("subject_label"); }
  // The user clicks a tree item (a click the host did not take is given again, as in View); the host then
  // lists `listed` (the folder itself, or the folder a mailbox opens at).
  void Open(const std::string& path, const std::string& listed) {
    ASSERT_TRUE(host().ClickTreeItem(path)) << path;
    if (!host().WaitForState("list_folder", listed, 3000)) host().ClickTreeItem(path);
    ASSERT_TRUE(host().WaitForState("list_folder", listed)) << path << " shows " << host().StateOf("folder");
  }
  void Open(const std::string& folder) { Open(folder, folder); }
  // Clicks a button of Retracer's and waits until the operation it started is over (its buttons are
  // enabled again).
  void Click(HWND button) {
    ClickWindowCentre(button);
    Settle();
    WaitUntil([&] { return IsWindowEnabled(next_) != 0; }, 20000);
  }
};

TEST_F(History, AltLeftInTheHostSelectsTheMailBeforeAndTheHostNeverSeesTheLeftKey) {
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

class HistoryNoScroll : public History {
 protected:
  void SetUp() override { Start("[Retracer]\r\nNoScroll=1\r\n"); }
};

TEST_F(HistoryNoScroll, TheUnreadJumpHoldsCtrl) {
  View("\\Main\\InBox", 1);
  ClickWindowCentre(next_);
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
  EXPECT_TRUE(host().CommandLog().back().ctrl);
}

TEST_F(History, BackAndNextCrossFoldersAndMailboxesAndSkipMailsThatAreGone) {
  View("\\Main\\InBox", 1);
  View("\\Main\\InBox", 6);
  View("\\Main\\Projects", 4);
  View("\\bob@mail.example.net\\InBox", 3);
  // The user opens InBox again and deletes the mail of row 6 there, without focusing a mail.
  Open("\\Main\\InBox");
  ASSERT_EQ(host().Request("delete 6"), "");
  Settle();

  // With no mail focused, Back first goes to the current entry.
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\bob@mail.example.net\\InBox #3"));
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #4"));
  // The deleted mail is skipped silently: the host's own search finds it is not there.
  PressInHost({VK_MENU, VK_LEFT});
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
  EXPECT_GT(Count(Trace(), "searched in the host: not there"), 0u) << Trace();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(back_); }));
  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitShows("\\Main\\Projects #4"));
  PressInHost({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(WaitShows("\\bob@mail.example.net\\InBox #3"));
}

TEST_F(History, AMailWhoseRowMovedIsFoundByDateAndSizeAndOneWithoutDateBySubjectAndSize) {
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
  Open("\\Main\\InBox");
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
  // Each of them found by the host's own search.
  EXPECT_GE(Count(Trace(), "searched in the host: row"), 3u) << Trace();
}

// A library that does not know the search in the host (an older one filled the block: its layout shows no
// version) leaves the jumps to the reads of the rows, which land on the same mails.
TEST_F(History, WithAnOlderLibraryTheMailsAreFoundByReadingTheRows) {
  View("\\Main\\Projects", 0);
  int undated = -1;
  for (const auto& r : host().Rows())
    if (r.date.empty()) undated = r.index;
  ASSERT_GE(undated, 0);
  View("\\Main\\Projects", undated);
  const std::string undatedSubject = host().Rows()[static_cast<size_t>(undated)].subject;
  View("\\Main\\InBox", 10);
  const std::string subject = host().Rows()[10].subject;
  View("\\bob@mail.example.net\\InBox", 1);
  const std::string bobSubject = host().Rows()[1].subject;
  Open("\\Main\\InBox");
  ASSERT_EQ(host().Request("sort 1 desc"), "");
  Settle();
  ASSERT_TRUE(FillBlockAsAnOlderLibrary());
  ClickWindowCentre(back_);  // no mail focused: the current entry first
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + bobSubject; })) << Shown();
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + subject; }))
      << Shown() << "; trace: " << Trace();
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + undatedSubject; }))
      << Shown() << "; trace: " << Trace();
  EXPECT_EQ(Count(Trace(), "searched in the host"), 0u) << Trace();
}

TEST_F(History, TheBackMenuLeavesTheCurrentEntryOutAndItsThirdItemGoesThreeBack) {
  for (int row : {1, 2, 3, 4, 5}) View("\\Main\\InBox", row);
  // Four entries back (the current one, row 5, is left out), a separator, "Reference Jump".
  ASSERT_TRUE(ChooseFromPopupMenu(back_, retracer_.id(), "iiii-i", 2));
  EXPECT_TRUE(WaitShows("\\Main\\InBox #2"));
  // The Next menu: three entries ahead, a separator, "Unread Jump"; its first item goes one ahead.
  ASSERT_TRUE(ChooseFromPopupMenu(next_, retracer_.id(), "iii-i", 0));
  EXPECT_TRUE(WaitShows("\\Main\\InBox #3"));
  // "Unread Jump" of the Next menu.
  ASSERT_TRUE(ChooseFromPopupMenu(next_, retracer_.id(), "ii-i", 3));
  EXPECT_TRUE(WaitUntil([&] { return host().CommandCount(128) == 1; }));
}

TEST_F(History, AHundredVisitsKeepTheLastHundredAndANewVisitCutsWhatLayAhead) {
  for (int i = 0; i < 101; ++i) View("\\Main\\InBox", i % 2 == 0 ? 10 : 11);
  // The first visit (row 10) is gone: 99 steps back lead to the second one, and no further.
  int steps = 0;
  while (IsWindowEnabled(back_) && steps < 120) {
    const std::string before = Shown();
    const std::string other = before == "\\Main\\InBox #10" ? "\\Main\\InBox #11" : "\\Main\\InBox #10";
    ClickWindowCentre(back_);
    ++steps;
    // Each entry is the other row: the step is done when the host shows it (a jump clears the list's selection
    // before it selects the row) and the buttons are back.
    ASSERT_TRUE(WaitUntil([&] { return Shown() == other; }, 3000)) << steps << ": " << Shown();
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
  // The row shows before the operation ends; a click meanwhile would meet a disabled button.
  WaitUntil([&] { return IsWindowEnabled(back_) != 0; }, 3000);
  ClickWindowCentre(back_);
  ASSERT_TRUE(WaitShows("\\Main\\InBox #20"));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(next_) == "Next"; }));
  View("\\Main\\InBox", 30);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(next_) == "UnreadJump"; }));
}

TEST_F(History, AMailWhoseItemDataTheHostGaveToAnotherRowIsFoundByItsKey) {
  Ask("itemdata mailbox");  // numbered per opened mailbox, afresh when it is opened again
  View("\\Main\\Projects", 10);
  const std::string subject = host().Rows()[10].subject;
  // The user opens the second account's mailbox and then the first one again.
  Open("\\bob@mail.example.net", "\\bob@mail.example.net\\InBox");
  Settle();
  Open("\\Main", "\\Main\\InBox");
  View("\\Main\\Trash", 1);
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #10"));
  EXPECT_EQ(SubjectShown(), "Subject: " + subject);
}

TEST_F(History, TwinsWithTheSameDateAndSizeAreToldApartAfterARootSwitch) {
  View("\\Main\\Projects", 1);
  ASSERT_EQ(SubjectShown(), "Subject: Twin B");
  ASSERT_EQ(host().Rows()[0].date + "@" + host().Rows()[0].size, host().Rows()[1].date + "@" + host().Rows()[1].size);
  // Another mailbox opened by the user: the jump back switches the tree's root and searches by key.
  Open("\\bob@mail.example.net", "\\bob@mail.example.net\\InBox");
  View("\\bob@mail.example.net\\InBox", 2);
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #1"));
  EXPECT_EQ(SubjectShown(), "Subject: Twin B");
}

TEST_F(History, AnUndatedMailWithASubjectOfMoreThan255BytesIsFoundAgain) {
  Open("\\Main\\Projects");
  const int row = RowWithSubject("Long undated subject");
  ASSERT_GE(row, 0);
  ASSERT_EQ(host().Rows()[static_cast<size_t>(row)].date, "");
  ASSERT_GT(host().Rows()[static_cast<size_t>(row)].subject.size(), 255u);
  View("\\Main\\Projects", row);
  Open("\\bob@mail.example.net", "\\bob@mail.example.net\\InBox");
  View("\\bob@mail.example.net\\InBox", 0);
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #" + std::to_string(row)));
}

TEST_F(History, AfterANextThatFoundNothingBackStillWalksTheHistory) {
  Ask("itemdata mailbox");  // the deleted mail's item data are given to no other row
  View("\\Main\\InBox", 1);
  View("\\Main\\InBox", 2);
  View("\\Main\\InBox", 3);
  Click(back_);
  ASSERT_EQ(Shown(), "\\Main\\InBox #2");
  Ask("delete 3");  // the entry ahead is gone
  Click(next_);
  View("\\Main\\InBox", 6);
  for (int i = 0; i < 6 && IsWindowEnabled(back_); ++i) Click(back_);
  EXPECT_EQ(Shown(), "\\Main\\InBox #1") << Trace();
  EXPECT_FALSE(IsWindowEnabled(back_));
}

TEST_F(History, TheBackMenusOldestItemSelectsItsMailAlsoWithNoMailFocused) {
  for (int row : {1, 2, 3}) View("\\Main\\InBox", row);
  Open("\\Main\\Projects");
  ASSERT_EQ(host().StateOf("focused"), "-1");
  Settle();
  // No mail focused: the current entry is offered too; the oldest is the third item.
  ASSERT_TRUE(ChooseFromPopupMenu(back_, retracer_.id(), "iii-i", 2));
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
}

TEST_F(History, SortingTheListMakesNoSecondEntryForTheMailShown) {
  View("\\Main\\InBox", 1);
  const std::string first = SubjectShown();
  View("\\Main\\InBox", 5);
  const std::string shown = SubjectShown();
  ASSERT_TRUE(host().ClickColumnHeader(1));  // by subject
  ASSERT_TRUE(host().WaitForState("sort", "1 asc"));
  ASSERT_NE(host().StateOf("focused"), "5");
  ASSERT_EQ(SubjectShown(), shown);
  Settle();
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitUntil([&] { return SubjectShown() == first; })) << SubjectShown() << "; trace: " << Trace();
}

TEST_F(History, WhileTheHostShowsAModalDialogBackAndNextAreRefused) {
  View("\\Main\\InBox", 1);
  View("\\Main\\Projects", 2);
  struct Case {
    const char* what;
    std::function<void()> open, close;
  } cases[] = {
      {"its Preferences", [&] { PostMessageA(host().Window("main"), WM_COMMAND, 42774, 0); },
       [&] {
         HWND dialog = FindTopWindow(nullptr, "Preferences", host().id());
         if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
       }},
      {"a message box", [&] { Ask("box show 0 Compacting the mailbox"); }, [&] { Ask("box close"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    ASSERT_TRUE(host().WaitForState("modal", "1"));
    const size_t refusals = Count(Trace(), "refused");
    ClickWindowCentre(back_);
    EXPECT_TRUE(WaitUntil([&] { return Count(Trace(), "refused") > refusals; }, 5000));
    EXPECT_EQ(Shown(), "\\Main\\Projects #2");
    c.close();
    ASSERT_TRUE(host().WaitForState("modal", "0"));
  }
  // Nothing was moved: Back now goes to the entry before.
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
}

TEST_F(History, AHostThatStallsOrRefusesTheTreeForAWhileIsWaitedFor) {
  View("\\Main\\InBox", 4);
  View("\\Main\\Projects", 3);
  View("\\Main\\Trash", 1);
  Ask("stall 1500");
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #3"));
  Settle();
  Ask("tree refuse 1200");
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\InBox #4"));
  EXPECT_NE(host().StateOf("refused"), "0");
}

TEST_F(History, ChangedLabelsAndARebuiltTreeStillLeadToTheFolderAndARenamedOneIsSkipped) {
  View("\\Main\\InBox", 1);
  View("\\Main\\Projects", 2);
  View("\\Main\\InBox", 7);  // InBox's unread count in its label has changed since its first entry
  Ask("tree rebuild");
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\Projects #2"));
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
  // Projects is no longer there: its entry is passed over both ways.
  Ask("rename \\Main\\Projects\tWork");
  ClickWindowCentre(next_);
  EXPECT_TRUE(WaitShows("\\Main\\InBox #7"));
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows("\\Main\\InBox #1"));
}

TEST_F(History, TheHistoryMenuStaysNarrowForAVeryLongSubject) {
  Open("\\Main\\Projects");
  const int row = RowWithSubject("Long dated subject");
  ASSERT_GE(row, 0);
  View("\\Main\\Projects", row);
  View("\\Main\\Projects", 0);
  ClickWindowCentre(back_, true);
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    menu = FindTopWindow("#32768", nullptr, retracer_.id());
    return menu && IsWindowVisible(menu);
  }));
  RECT r;
  GetWindowRect(menu, &r);
  PressKeys({VK_ESCAPE});
  EXPECT_LT(r.right - r.left, GetSystemMetrics(SM_CXSCREEN) / 2);
}

// A UTF-8 literal as CP932 bytes.
std::string Ja(const char* utf8) {
  wchar_t wide[256];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  char out[512];
  WideCharToMultiByte(932, 0, wide, n, out, sizeof out, nullptr, nullptr);
  return out;
}

// Run under a Japanese locale (see CMakeLists.txt); skipped elsewhere.
class HistoryJapanese : public History {
 protected:
  HostSimOptions HostOptions() const override { return {"sample-ja", ""}; }
  void SetUp() override {
    if (GetACP() != 932) {
      if (std::getenv("RETRACER_E2E_JAPANESE")) FAIL() << "the Japanese locale did not take effect";
      GTEST_SKIP() << "needs the Japanese code page";
    }
    History::SetUp();
  }
};

TEST_F(HistoryJapanese, TwinsAndAnUndatedMailWithALongSubjectAreFoundAgainAfterARootSwitch) {
  const std::string work = "\\" + Ja("メイン") + "\\" + Ja("仕事");
  Open(work);
  const int undated = RowWithSubject("X ");
  const int twin = RowWithSubject(Ja("双子その二"));
  ASSERT_GE(undated, 0);
  ASSERT_GE(twin, 1);
  ASSERT_EQ(host().Rows()[static_cast<size_t>(twin - 1)].subject, Ja("双子その一"));
  ASSERT_GT(host().Rows()[static_cast<size_t>(undated)].subject.size(), 255u);
  View(work, twin);
  View(work, undated);
  const std::string hanako = "\\hanako@mail.example.jp";
  Open(hanako, hanako + "\\" + Ja("受信箱"));
  View(hanako + "\\" + Ja("受信箱"), 0);
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows(work + " #" + std::to_string(undated)));
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows(work + " #" + std::to_string(twin)));
  EXPECT_GE(Count(Trace(), "searched in the host: row"), 2u) << Trace();
}

}  // namespace
}  // namespace e2e
