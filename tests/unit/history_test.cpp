// The history of viewed mails and Back/Next against a host in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/code_page.h"
#include "navigation/navigator.h"
#include "tests/support/fake_host.h"
#include "tests/support/scoped_code_page.h"

namespace retracer {
namespace {

using testing::FakeHost;

// Every entry made here is in the same folder, with ItemParam n, a list key ending in "@n" and the
// subject "Mail n". So a slot's ItemParam tells which append filled it.
MailRef Mail(int n) { return {"\\Box\\Inbox", n, "2024/01/01 00:00@" + std::to_string(n), "Mail " + std::to_string(n)}; }

// After 101 appends, 100 remain: Mail 0 is dropped and the rest move down one. Slot 0 holds Mail
// 1, slot 99 holds Mail 100, and the position rests on the newest, 99.
TEST(History, AFullHistoryDropsItsOldestEntry) {
  History h;
  for (int i = 0; i < 101; ++i) h.AppendHistory(Mail(i));
  EXPECT_EQ(h.Position(), 99);
  EXPECT_EQ(h.Slot(0).ItemParam, 1);
  EXPECT_EQ(h.Slot(99).ItemParam, 100);
  EXPECT_FALSE(h.HasNext());
  EXPECT_TRUE(h.BackEnabled());
}

// Six appends leave the position at 5. After SetPosition(3), the next append lands in slot 4, and
// slots 5 onward stop being present.
TEST(History, ANewVisitAfterGoingBackCutsTheEntriesAhead) {
  History h;
  for (int i = 0; i < 6; ++i) h.AppendHistory(Mail(i));
  h.SetPosition(3);
  EXPECT_TRUE(h.HasNext());
  h.AppendHistory(Mail(50));
  EXPECT_EQ(h.Position(), 4);
  EXPECT_EQ(h.Slot(4).ItemParam, 50);
  for (int s = 5; s < kHistorySlots; ++s) EXPECT_FALSE(h.Present(s)) << s;
  EXPECT_EQ(h.Slot(5).Folder, "\\Box\\Inbox");  // a cut entry keeps its other fields
  EXPECT_FALSE(h.HasNext());
}

// With 15 entries at position 12, a focused Back menu starts one before the current entry and
// holds ten items, slots 11 down to 2; index 2 is slot 9, tagged 1002. Next holds slots 13 and 14,
// and its second item is tagged 2001. At position 1, only slot 0 lies behind.
TEST(History, MenusListTheEntriesInTheirDirection) {
  History h;
  for (int i = 0; i < 15; ++i) h.AppendHistory(Mail(i));
  h.SetPosition(12);
  const auto focused = h.BackMenu(true);
  ASSERT_EQ(focused.size(), 10u);
  EXPECT_EQ(focused[0].slot, 11);
  EXPECT_EQ(focused[2].tag, 1002);
  EXPECT_EQ(focused[2].caption, "Mail 9");
  EXPECT_EQ(h.BackMenu(false)[0].slot, 12);  // with no mail focused, the current entry is offered first
  const auto next = h.NextMenu();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].slot, 13);
  EXPECT_EQ(next[1].tag, 2001);
  h.SetPosition(1);
  EXPECT_EQ(h.BackMenu(true).size(), 1u);
}

// A 200-byte subject keeps 127 bytes plus "...", while a 128-byte one fits whole. The double-byte
// cases need code page 932 in effect while HistoryMenuCaption runs.
TEST(History, LongSubjectsAreCutForTheMenu) {
  EXPECT_EQ(HistoryMenuCaption(std::string(200, 'a')), std::string(127, 'a') + "...");
  EXPECT_EQ(HistoryMenuCaption(std::string(128, 'a')), std::string(128, 'a'));
  EXPECT_EQ(HistoryMenuCaption(""), "(no subject)");  // not a blank item
  const testing::ScopedCodePage japanese(AnsiCodePage::Cp932());
  const std::string kana = "\x83\x41";
  // Byte 128 is the second byte of a double-byte character: the character is kept whole.
  EXPECT_EQ(HistoryMenuCaption(std::string(126, 'a') + kana + "bbb"), std::string(126, 'a') + kana + "...");
  // Byte 128 starts one: it is left out.
  EXPECT_EQ(HistoryMenuCaption(std::string(127, 'a') + kana + "bb"), std::string(127, 'a') + "...");
}

// Records port calls in order and keeps log lines apart. frames counts each BeginOperation, and
// openFrames drops with each EndOperation, so 0 at the end means every operation opened was
// closed.
struct RecordingPort : NavigatorPort {
  std::vector<std::string> calls;
  int unreadJumps = 0, frames = 0, openFrames = 0;
  void FolderChanging() override { calls.push_back("folder"); }
  void RootSwitched() override { calls.push_back("item data"); }
  void AddLogLine(const std::string& line) override { log.push_back(line); }
  std::vector<std::string> log;
  void ChangeHookEnable(bool enable) override { calls.push_back(enable ? "hooks on" : "hooks off"); }
  void DockToHost() override {}
  void UpdateButtons() override {}
  void ClearThreadMark() override { calls.push_back("mark"); }
  void UnreadJump() override { ++unreadJumps; }
  void BeginOperation() override { ++frames, ++openFrames; }
  void EndOperation() override { --openFrames; }
};

// Box and Other each hold an Inbox, and Box also holds Sent. Members are initialised in
// declaration order, so host and port exist before nav is built on them.
struct Browsing : ::testing::Test {
  FakeHost host;
  TreeItem box = host.AddFolder(0, "Box");
  TreeItem inbox = host.AddFolder(box, "Inbox");
  TreeItem sent = host.AddFolder(box, "Sent");
  TreeItem other = host.AddFolder(0, "Other");
  TreeItem otherInbox = host.AddFolder(other, "Inbox");
  RecordingPort port;
  Navigator nav{host, port};

  // Inbox gets "In 0" to "In 4" with 100 to 104 in their last field. Sent gets "Out", and Other's
  // Inbox gets "Far". After the reset, slot 0 holds the focused "In 0" at position 0, where every
  // later count starts.
  void SetUp() override {
    for (int i = 0; i < 5; ++i)
      host.RowsOf(inbox).push_back({"In " + std::to_string(i), "2024/01/0" + std::to_string(i + 1), "10" + std::to_string(i), 100 + i});
    host.RowsOf(sent) = {{"Out", "2024/02/01", "7", 200}};
    host.RowsOf(otherInbox) = {{"Far", "2023/01/01", "9", 300}};
    host.MoveAwayFromRoot(other, otherInbox);
    host.MoveAwayFromRoot(box, inbox);
    host.UserSelectFolder(inbox);
    host.UserFocusRow(0);
    nav.ResetHistory();
  }
  // The user clicks a row (and the hooks report it).
  void View(TreeItem folder, int row) {
    // A folder report is made only on a real change of folder, and it always comes before the
    // row's report, as the hooks send them.
    if (host.selectedFolder() != folder) {
      host.UserSelectFolder(folder);
      nav.ObserveFolder();
    }
    host.UserFocusRow(row);
    nav.ObserveSelection();
  }
  std::string Shown() { return host.focusedMail() ? host.focusedMail()->subject : "(none)"; }
};

// Setup's "In 0" plus three views put the position at 3. Two Backs show "Out", then "In 2", and
// two Nexts reach "Far" and reselect its folder. A third Next is passed false, since nothing lies
// ahead, and runs the unread jump instead.
TEST_F(Browsing, EveryViewedMailEntersTheHistoryAndBackAndNextSelectThemAgain) {
  View(inbox, 2);
  View(sent, 0);
  View(otherInbox, 0);
  EXPECT_EQ(nav.history().Position(), 3);
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "Out");
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 2");
  nav.NextButtonClick(nav.history().HasNext());
  nav.NextButtonClick(nav.history().HasNext());
  EXPECT_EQ(Shown(), "Far");
  EXPECT_EQ(host.selectedFolder(), otherInbox);
  EXPECT_FALSE(nav.history().HasNext());
  nav.NextButtonClick(nav.history().HasNext());
  EXPECT_EQ(port.unreadJumps, 1);
  EXPECT_EQ(port.openFrames, 0);
}

// The hooks go off before the jump's selection change and on after it. The late report then
// matches the current entry and adds nothing.
TEST_F(Browsing, HookReportsAreOffDuringOurOwnJumps) {
  View(inbox, 3);
  port.calls.clear();
  nav.BackButtonClick();
  ASSERT_GE(port.calls.size(), 2u);
  EXPECT_EQ(port.calls.front(), "hooks off");
  EXPECT_EQ(port.calls.back(), "hooks on");
  // The reports the jump causes would arrive after it: they find nothing new.
  const int pos = nav.history().Position();
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), pos);
}

// The entries are "In 1", "Out", then "In 1" again at 3, because a folder came in between.
TEST_F(Browsing, TheSameMailAtAnotherRowOrAfterAnotherFolderIsANewEntry) {
  View(inbox, 1);
  View(sent, 0);
  View(inbox, 1);
  EXPECT_EQ(nav.history().Position(), 3);
  View(inbox, 1);
  EXPECT_EQ(nav.history().Position(), 3);  // the same row again adds nothing
}

// Selecting Sent with no focused row keeps setup's position 0; focusing row 0 then appends "Out"
// at slot 1.
TEST_F(Browsing, AFolderWithNoFocusedRowIsNotAnEntryUntilARowIsFocused) {
  host.UserSelectFolder(sent);
  nav.ObserveFolder();
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 0);
  host.UserFocusRow(0);
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 1);
}

// Back from slot 3 tries slot 2, whose mail is gone, passes over it, and lands on slot 1.
TEST_F(Browsing, BackSkipsMailsThatAreGoneSilently) {
  View(inbox, 1);
  View(inbox, 2);
  View(inbox, 3);
  auto& rows = host.RowsOf(inbox);
  rows.erase(rows.begin() + 2);  // "In 2" deleted; "In 3" now shows at row 2
  host.UserSelectFolder(inbox);
  host.UserFocusRow(2);
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 1");
  EXPECT_EQ(nav.history().Position(), 1);
}

// With the focus cleared, Back reselects "Out", the entry at position 2, instead of stepping to
// "In 1".
TEST_F(Browsing, WithNoMailFocusedBackTriesTheCurrentEntryFirst) {
  View(inbox, 1);
  View(sent, 0);
  host.UserFocusRow(-1);
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "Out");
  EXPECT_EQ(nav.history().Position(), 2);
}

// At position 4, the focused Back menu starts at slot 3, so index 2 is slot 1, "In 1". After that
// jump, Next starts at slot 2, so index 1 is "In 3".
TEST_F(Browsing, TheHistoryMenusSelectTheEntryTheyShowed) {
  for (int r = 1; r < 5; ++r) View(inbox, r);
  const auto back = nav.history().BackMenu(true);
  nav.HistoryMenuClick(back[2].tag, nav.history().HasNext());
  EXPECT_EQ(Shown(), back[2].caption);
  const auto next = nav.history().NextMenu();
  nav.HistoryMenuClick(next[1].tag, nav.history().HasNext());
  EXPECT_EQ(Shown(), next[1].caption);
}

// Back rests on "In 2" at 2, and erasing row 3 removes "In 3", so Next finds nothing. Viewing row
// 3, now "In 4", appends at slot 3, and the Backs then walk down to "In 0".
TEST_F(Browsing, ANextThatFindsNothingKeepsThePositionAndBackStillWalksTheHistory) {
  View(inbox, 1);
  View(inbox, 2);
  View(inbox, 3);
  nav.BackButtonClick();
  ASSERT_EQ(Shown(), "In 2");
  auto& rows = host.RowsOf(inbox);
  rows.erase(rows.begin() + 3);  // the entry ahead is gone
  nav.NextButtonClick(nav.history().HasNext());
  EXPECT_EQ(nav.history().Position(), 2);
  EXPECT_EQ(Shown(), "In 2");  // the host shows the current entry again
  View(inbox, 3);              // "In 4" now
  for (int i = 0; i < 6 && nav.history().BackEnabled(); ++i) nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 0");
  EXPECT_EQ(nav.history().Position(), 0);
}

// The five entries put the position at 4, and Back reaches "Out" at slot 3. The next Back skips
// slot 2 (no list key) and slot 1 (no folder) and lands on "In 1" at slot 0.
TEST_F(Browsing, BackPassesOverEmptySlotsAndEntriesWithoutAFolderWithoutTouchingTheHost) {
  View(inbox, 3);
  History& h = nav.history();
  h.Reset();
  h.AppendHistory({"\\Box\\Inbox", 101, "2024/01/02@101", "In 1"});
  h.AppendHistory({"", -1, "2024/02/01@7", "Out"});           // no folder
  h.AppendHistory({"\\Other\\Inbox", 300, "", "Far"});          // empty: no list key, a stale folder
  h.AppendHistory({"\\Box\\Sent", 200, "2024/02/01@7", "Out"});
  h.AppendHistory({"\\Box\\Inbox", 103, "2024/01/04@103", "In 3"});
  port.calls.clear();
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "Out");
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 1");
  EXPECT_EQ(h.Position(), 0);
  for (TreeItem t : host.selections) EXPECT_NE(t, other);
  for (const std::string& c : port.calls) EXPECT_NE(c, "item data");
}

// No folder resolves, so each jump stops before any port call, even the hook toggle. front() is
// read only when the check fails, which is when the list is non-empty.
TEST_F(Browsing, AJumpThatCannotBeMadeKeepsTheThreadMarkTheUndoAndTheItemData) {
  View(inbox, 1);
  port.calls.clear();
  for (const char* folder : {"", "\\Box\\Missing", "\\Nowhere\\Inbox"}) nav.JumpTo({folder, 7, "x@1", "x"});
  EXPECT_TRUE(port.calls.empty()) << port.calls.front();
  EXPECT_EQ(Shown(), "In 1");
}

// A hung host answers every request with its empty value: that is no news of a folder left or a mail gone.
// The thread mark, the entries' item data and the history position stay as they were.
TEST_F(Browsing, AHungHostsEmptyAnswersChangeNothing) {
  View(inbox, 2);
  View(sent, 0);
  View(inbox, 4);
  nav.BackButtonClick();
  ASSERT_EQ(Shown(), "Out");
  port.calls.clear();
  const int position = nav.history().Position();
  const MailRef current = nav.history().Slot(position);

  // Entries "In 2", "Out" and "In 4" sit at 1 to 3, with the position at 2. While the host is
  // hung, requests go out and stay unanswered, yet only hook toggles reach the port.
  host.hung = true;
  nav.ObserveSelection();
  nav.ObserveFolder();
  nav.BackButtonClick();
  nav.NextButtonClick(nav.history().HasNext());
  nav.HistoryMenuClick(1001, nav.history().HasNext());
  EXPECT_GT(host.Unanswered(), 0u);
  for (const std::string& c : port.calls)
    EXPECT_TRUE(c == "hooks off" || c == "hooks on") << c;  // no folder change, no item data forgotten
  EXPECT_EQ(nav.history().Position(), position);
  EXPECT_EQ(nav.history().Slot(position).ItemParam, current.ItemParam);
  EXPECT_EQ(nav.history().Slot(position).Subject, current.Subject);
  EXPECT_EQ(port.unreadJumps, 0);

  // Once the host answers again, Back from 2 shows "In 2".
  host.hung = false;
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 2");
}

// With no mail focused, the Back menu runs from the current slot 2 down to 0, three items; the
// oldest selects "In 0".
TEST_F(Browsing, TheBackMenusOldestItemSelectsItsEntryAlsoWithNoMailFocused) {
  View(inbox, 1);
  View(inbox, 2);
  host.UserSelectFolder(sent);  // no mail focused
  nav.ObserveFolder();
  const auto back = nav.history().BackMenu(false);
  ASSERT_EQ(back.size(), 3u);
  nav.HistoryMenuClick(back.back().tag, nav.history().HasNext());
  EXPECT_EQ(Shown(), back.back().caption);
  EXPECT_EQ(nav.history().Position(), 0);
}

// Entries "In 1" and "In 3" sit at 1 and 2. Reversing the rows moves "In 3" to row 1, but it
// matches the current entry, so the position stays at 2.
TEST_F(Browsing, AVisitToTheMailOfTheCurrentEntryIsNoNewEntry) {
  View(inbox, 1);
  View(inbox, 3);
  // The host sorts its list the other way round: "In 3" moves to row 1 with its focus.
  auto& rows = host.RowsOf(inbox);
  std::reverse(rows.begin(), rows.end());
  host.UserFocusRow(1);
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 2);
  // Another folder looked at without focusing a mail, and the same mail focused again.
  host.UserSelectFolder(sent);
  nav.ObserveFolder();
  nav.ObserveSelection();
  host.UserSelectFolder(inbox);
  host.UserFocusRow(1);
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 2);
  nav.BackButtonClick();
  EXPECT_EQ(Shown(), "In 1");
}

// The rebuilt tree shows the same folder, so no "folder" call is made and the position stays at 1.
TEST_F(Browsing, ATreeBuiltAgainIsNoChangeOfFolder) {
  View(inbox, 1);
  port.calls.clear();
  host.RebuildTree();
  nav.ObserveFolder();
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 1);
  for (const std::string& c : port.calls) EXPECT_NE(c, "folder");
}

// With fillLater, the list keeps Inbox's rows until WaitForEvents runs, so the stale focus under
// Sent adds nothing. After the fill, row 0 is "Out", at slot 2.
TEST_F(Browsing, ARowOfTheFolderBeforeIsNotTakenForAMailOfTheNewOne) {
  host.fillLater = true;
  View(inbox, 1);
  // The list still shows Inbox's rows, with "In 1" focused, when the tree already has Sent.
  host.UserSelectFolder(sent);
  nav.ObserveFolder();
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 1);
  host.WaitForEvents(0);  // the list is filled
  host.UserFocusRow(0);
  nav.ObserveSelection();
  EXPECT_EQ(nav.history().Position(), 2);
  EXPECT_EQ(nav.history().Slot(2).Subject, "Out");
}

// Back rests on "In 1" at 1. While the host is modal, each action returns before selecting
// anything or opening an operation. Once it clears, Next shows "Out".
TEST_F(Browsing, WhileTheHostShowsAModalDialogBackAndNextAreRefused) {
  View(inbox, 1);
  View(sent, 0);
  nav.BackButtonClick();
  host.modal = true;
  host.selectItemCalls = 0;
  nav.BackButtonClick();
  nav.NextButtonClick(true);
  nav.NextButtonClick(false);  // Unread Jump
  nav.HistoryMenuClick(1000, true);
  EXPECT_EQ(nav.history().Position(), 1);
  EXPECT_EQ(Shown(), "In 1");
  EXPECT_EQ(host.selectItemCalls, 0);
  EXPECT_EQ(port.unreadJumps, 0);
  EXPECT_EQ(port.openFrames, 0);
  ASSERT_FALSE(port.log.empty());
  host.modal = false;
  nav.NextButtonClick(true);
  EXPECT_EQ(Shown(), "Out");
}

// "In 1", "Out" and "Far" sit at 1 to 3, and two Backs rest at 1. Viewing "In 4" appends at 2 and
// cuts slot 3, which keeps Other's Inbox as its folder.
TEST_F(Browsing, NextPassesOverSlotsThatALaterVisitCutOffWithoutGoingToTheirFolders) {
  View(inbox, 1);
  View(sent, 0);
  View(otherInbox, 0);
  nav.BackButtonClick();
  nav.BackButtonClick();
  View(inbox, 4);  // slots 3 (Far, in the other mailbox) and on are cut off and keep their folders
  ASSERT_FALSE(nav.history().Present(3));
  ASSERT_EQ(nav.history().Slot(3).Folder, "\\Other\\Inbox");
  nav.BackButtonClick();
  auto& rows = host.RowsOf(inbox);
  // With "In 4" erased, Next from 1 finds slot 2 gone and slot 3 not present, and it must not
  // select that cut slot's folders.
  rows.erase(rows.begin() + 4);  // "In 4", the entry ahead, is gone
  host.selections.clear();
  nav.NextButtonClick(nav.history().HasNext());
  for (TreeItem t : host.selections) {
    EXPECT_NE(t, other);
    EXPECT_NE(t, otherInbox);
  }
  EXPECT_NE(host.selectedFolder(), otherInbox);
}

}  // namespace
}  // namespace retracer
