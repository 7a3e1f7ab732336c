// Reading the host's folder path, mail row and header labels; the jump that selects a mail again.
#include <gtest/gtest.h>

#include "core/code_page.h"
#include "core/host_labels.h"
#include "host/jump.h"
#include "host/readers.h"
#include "tests/support/fake_host.h"
#include "tests/support/scoped_code_page.h"

namespace retracer {
namespace {

using testing::FakeHost;
using testing::FakeRow;

// Each hook only counts or records, so a test can tell whether a jump changed folder, switched to
// another mailbox, and which key the last log line named.
struct RecordingEvents : JumpEvents {
  int folderChanges = 0, rootSwitches = 0;
  std::vector<std::string> log;
  void FolderChanging() override { ++folderChanges; }
  void RootSwitched() override { ++rootSwitches; }
  void AddLogLine(const std::string& line) override { log.push_back(line); }
};

// Two mailboxes: Box (Inbox with Sub, Sent) and Other (Inbox).
struct Mailboxes : ::testing::Test {
  FakeHost host;
  TreeItem box = host.AddFolder(0, "Box");
  TreeItem inbox = host.AddFolder(box, "Inbox");
  TreeItem sub = host.AddFolder(inbox, "Sub");
  TreeItem sent = host.AddFolder(box, "Sent");
  TreeItem other = host.AddFolder(0, "Other");
  TreeItem otherInbox = host.AddFolder(other, "Inbox");
  RecordingEvents events;
  // Default-constructed for each test. Tests that need an earlier jump assign it whole, for
  // example {inbox, 1, "\\Box\\Inbox"} as the last folder, the last row and a path.
  JumpState state;

  // Each row is {subject, date, size, item data}. Sub's second row has neither subject nor date.
  // The other mailbox's second row shares subject "Hello" with Inbox row 0 and size 2048 with
  // Inbox row 1, and it has no date.
  void SetUp() override {
    host.RowsOf(inbox) = {{"Hello", "2024/01/02 10:00", "1200", 7}, {"World", "2024/01/03 11:00", "2048", 8}};
    host.RowsOf(sub) = {{"Deep", "2024/02/01 09:00", "300", 21}, {"", "", "55", 22}};
    host.RowsOf(otherInbox) = {{"Far", "2023/12/24 20:00", "999", 31}, {"Hello", "", "2048", 32}};
    host.MoveAwayFromRoot(other, otherInbox);
    host.MoveAwayFromRoot(box, inbox);
  }
};

TEST_F(Mailboxes, FolderPathsAndTheCurrentMail) {
  EXPECT_EQ(GetFolderPath(host, sub), "\\Box\\Inbox\\Sub");
  EXPECT_EQ(GetFolderPath(host, box), "\\Box");
  EXPECT_EQ(GetFolderPath(host, 0), "");
  host.UserSelectFolder(sub);
  host.UserFocusRow(1);
  // Sub row 1 holds {"", "", "55", 22}. The mail's key is the date, "@" and the size, so an
  // undated row gives "@55", and the subject stays empty.
  EXPECT_EQ(ReadCurrentMail(host, GetSelectedFolderItem(host), GetFocusedMailIndex(host)),
            (MailRef{"\\Box\\Inbox\\Sub", 22, "@55", ""}));
  // With both controls gone, every reader answers an empty or neutral value instead of failing: an
  // empty path, item 0, row 0, and -1 for item data.
  host.treeAlive = host.listAlive = false;
  EXPECT_EQ(GetFolderPath(host, sub), "");
  EXPECT_EQ(GetSelectedFolderItem(host), 0u);
  EXPECT_EQ(GetFocusedMailIndex(host), 0);  // a list that is gone answers row 0
  EXPECT_EQ(GetItemParam(host, 0), -1);
}

// Walking from Sub up to its root takes three steps. The count shows that the text buffer is
// acquired once for the whole walk, not once per level.
TEST_F(Mailboxes, OneBufferServesAWholeWalk) {
  host.buffersAcquired = 0;
  GetFolderPath(host, sub);
  EXPECT_EQ(host.buffersAcquired, 1);
}

// Every Parent query answers the item itself, so a walk that climbs until it reaches item 0 would
// never end.
struct LoopingTree : FakeHost {
  TreeItem TreeGetNextItem(TreeRelation relation, TreeItem item) override {
    return relation == TreeRelation::Parent ? item : FakeHost::TreeGetNextItem(relation, item);
  }
};

TEST(Readers, ATreeThatAnswersGarbageCannotHangTheWalk) {
  LoopingTree host;
  const TreeItem a = host.AddFolder(0, "A");
  // The walk is bounded. Each step prepends "\\A" (2 bytes), and the result is 512 bytes, so the
  // walk stopped after 256 steps instead of hanging.
  EXPECT_EQ(GetFolderPath(host, a).size(), 2u * 256);
}

struct GarbageList : FakeHost {
  // Every next-item query answers row 5, though the list it is used with holds one row.
  int ListGetNextItem(int, int) override { return 5; }
};

TEST(Readers, AFocusedRowBeyondTheListIsNone) {
  GarbageList host;
  const TreeItem f = host.AddFolder(0, "F");
  host.RowsOf(f) = {{"a", "d", "1", 1}};
  host.UserSelectFolder(f);
  // Row 5 does not exist in a one-row list, so the reader answers -1 (no mail) and does not pass
  // the bad index on.
  EXPECT_EQ(GetFocusedMailIndex(host), -1);
}

TEST(Readers, HeaderLabels) {
  struct Case {
    const char* date;
    const char* subject;
    std::string expectedDate, expectedSubject;
  } cases[] = {
      {"Sent Date: 2024/01/02 10:00 ", "Subject: (non-title)", "2024/01/02 10:00", ""},
      {"Sent Date:", "Subject:   Hello  \r\n", "", "Hello"},
      {"Date 2024", "Subject", "", ""},
      {"From: a  Sent Date:  x ", "Re: Subject: y", "x", "y"},
  };
  // The cases show these rules. The text after the label is trimmed of spaces and CR/LF. A label
  // may stand after other text. A label without its colon gives nothing. A "(non-title)" subject
  // reads as empty.
  for (const Case& c : cases) {
    FakeHost host;
    host.dateLabel = c.date;
    host.subjectLabel = c.subject;
    EXPECT_EQ(GetHeaderDate(host), c.expectedDate) << c.date;
    EXPECT_EQ(GetHeaderSubject(host), c.expectedSubject) << c.subject;
  }
  FakeHost japanese;
  {
    // The Japanese labels are matched only while CP932 is the active code page, which lasts for
    // this block.
    const testing::ScopedCodePage cp932(AnsiCodePage::Cp932());
    japanese.dateLabel = std::string(kJaSentDateLabel) + " 2024/01/02";
    // A subject whose trail byte is a backslash.
    japanese.subjectLabel = std::string(kJaSubjectLabel) + "\x83\x5c";
    EXPECT_EQ(GetHeaderDate(japanese), "2024/01/02");
    // The two-byte subject comes back whole; its second byte is not treated as a separator to cut
    // at.
    EXPECT_EQ(GetHeaderSubject(japanese), "\x83\x5c");
  }
  // Once the labels are marked unknown, the date reads empty even though the label text is still
  // set.
  japanese.labelsKnown = false;
  EXPECT_EQ(GetHeaderDate(japanese), "");
}

TEST_F(Mailboxes, AMailInTheFolderShownIsSelectedWithoutTouchingTheTree) {
  host.UserSelectFolder(inbox);
  host.UserFocusRow(0);
  // Inbox is already shown and row 1 carries item data 8 with the same key and subject. The mail
  // is focused and selected in the list alone: no tree selection and no folder-change event.
  JumpToMail(host, {"\\Box\\Inbox", 8, "2024/01/03 11:00@2048", "World"}, state, events);
  EXPECT_EQ(host.selectItemCalls, 0);
  EXPECT_EQ(events.folderChanges, 0);
  EXPECT_EQ(host.focusedRow(), 1);
  EXPECT_EQ(host.selectedRow(), 1);
  EXPECT_EQ(state.FLastMailIndex, 1);
  EXPECT_EQ(state.FLastFolderItem, inbox);
}

TEST_F(Mailboxes, DescendingFromTheFirstRootSelectsOnlyTheFolder) {
  host.UserSelectFolder(sent);
  // Sent and Sub lie under the same root, Box. One tree selection reaches Sub, and Sub's row 0
  // carries item data 21.
  JumpToMail(host, {"\\Box\\Inbox\\Sub", 21, "2024/02/01 09:00@300", "Deep"}, state, events);
  EXPECT_EQ(host.selectItemCalls, 1);
  EXPECT_EQ(host.selectedFolder(), sub);
  EXPECT_EQ(events.folderChanges, 1);
  EXPECT_EQ(events.rootSwitches, 0);
  EXPECT_EQ(state.FLastMailIndex, 0);
}

// Other's Inbox row 1 is {"Hello", "", "2048", 32}. After the root switch the mail is found by
// subject and size. That gives row 1, and the log line has the form subject@size.
TEST_F(Mailboxes, AnotherRootIsOpenedAndTheMailFoundByItsKey) {
  host.UserSelectFolder(sent);
  // Item data are not trusted across a root switch: 31 would name another mail's row here.
  JumpToMail(host, {"\\Other\\Inbox", 32, "@2048", "Hello"}, state, events);
  EXPECT_EQ(events.rootSwitches, 1);
  EXPECT_EQ(host.selectedFolder(), otherInbox);
  EXPECT_EQ(state.FLastMailIndex, 1);
  EXPECT_EQ(events.log.back(), "Hello@2048");  // by subject and size: the row has no date
}

// The cases trace as follows. Item data 8 gives row 1. Stale item data 99 falls back to the date
// and size of row 0. An undated key only matches undated rows, and World's row has a date, so it
// gives -1. A size of 1201 differs from 1200, so it gives -1. When no row matches, no row stays
// focused, and the folder never changes.
TEST_F(Mailboxes, RowsMatchByItemDataThenByDateAndSizeThenBySubjectAndSize) {
  host.UserSelectFolder(inbox);
  struct Case {
    const char* what;
    MailRef m;
    int row;
  } cases[] = {
      {"item data", {"\\Box\\Inbox", 8, "2024/01/03 11:00@2048", "World"}, 1},
      {"moved row: stale item data, found by date and size", {"\\Box\\Inbox", 99, "2024/01/02 10:00@1200", "Hello"}, 0},
      {"no date: by subject and size, and a row with a date is another mail", {"\\Box\\Inbox", -1, "@2048", "World"}, -1},
      {"date matches but size differs", {"\\Box\\Inbox", -1, "2024/01/02 10:00@1201", "Hello"}, -1},
      {"gone from the folder", {"\\Box\\Inbox", 55, "2020/01/01 00:00@1", "Gone"}, -1},
  };
  for (const Case& c : cases) {
    host.UserFocusRow(0);
    JumpToMail(host, c.m, state, events);
    EXPECT_EQ(state.FLastMailIndex, c.row) << c.what;
    EXPECT_EQ(host.focusedRow(), c.row) << c.what;
    EXPECT_EQ(host.selectedFolder(), inbox) << c.what;
  }
}

// A search that the host's own thread carries out answers for the reads; its row is still checked as the list
// shows it now (the host may have changed the list since), and without an answer the rows are read as ever.
struct ScriptedSearcher : ListSearcher {
  // The scripted answer and row are handed back to the jump unchanged, and each query is recorded
  // so the test can check what the jump asked for.
  Answer answer = Answer::Unavailable;
  int row = -1;
  std::vector<ListQuery> queries;
  Answer Search(HostView&, const ListQuery& query, int& out) override {
    queries.push_back(query);
    out = row;
    return answer;
  }
};

TEST_F(Mailboxes, TheHostsOwnSearchAnswersForTheReadsAndItsRowIsChecked) {
  using A = ListSearcher::Answer;
  // Row 2 now repeats row 1's date, size and subject, so only the searcher's answer can point at
  // row 2. Reading the rows in order stops at row 1.
  host.RowsOf(inbox).push_back({"World", "2024/01/03 11:00", "2048", 9});  // a second mail like row 1
  host.UserSelectFolder(inbox);
  const MailRef world{"\\Box\\Inbox", -1, "2024/01/03 11:00@2048", "World"};
  struct Case {
    const char* what;
    A answer;
    int answeredRow;
    // answeredRow is what the searcher reports. row is where the jump must end: an answered row is
    // kept only if it still shows the mail; otherwise the rows are read and the first match, row
    // 1, wins. The answer Missing ends the jump with no row.
    int row;
  } cases[] = {
      {"found", A::Found, 2, 2},
      {"found, but the row shows another mail now: read", A::Found, 0, 1},
      {"found beyond the list: read", A::Found, 7, 1},
      {"missing: no reads", A::Missing, -1, -1},
      {"unavailable: read", A::Unavailable, -1, 1},
  };
  for (const Case& c : cases) {
    ScriptedSearcher searcher;
    searcher.answer = c.answer;
    searcher.row = c.answeredRow;
    host.SetListSearcher(&searcher);
    host.UserFocusRow(0);
    JumpToMail(host, world, state, events);
    EXPECT_EQ(state.FLastMailIndex, c.row) << c.what;
    EXPECT_EQ(host.focusedRow(), c.row) << c.what;
    ASSERT_EQ(searcher.queries.size(), 1u) << c.what;
    // Every case sends exactly one query, with the dated key and the subject, and undated is
    // false.
    EXPECT_EQ(searcher.queries[0].key, "2024/01/03 11:00@2048");
    EXPECT_EQ(searcher.queries[0].subject, "World");
    EXPECT_FALSE(searcher.queries[0].undated);
  }
  // A mail without a date: the key starts with the subject.
  ScriptedSearcher searcher;
  host.SetListSearcher(&searcher);
  JumpToMail(host, {"\\Box\\Inbox", -1, "@55", "Deep"}, state, events);
  ASSERT_EQ(searcher.queries.size(), 1u);
  // For an undated mail the query key is built as subject, "@", size: "Deep" and 55 give
  // "Deep@55".
  EXPECT_EQ(searcher.queries[0].key, "Deep@55");
  EXPECT_TRUE(searcher.queries[0].undated);
  // The host is left without a searcher, so it does not keep pointing at the local searcher after
  // that searcher goes out of scope.
  host.SetListSearcher(nullptr);
}

// Sub row 1 has no subject and no date, so only its item data 22 identifies it. Without the item
// data (-1), nothing else can match, and the result is -1.
TEST_F(Mailboxes, ARowWithoutSubjectAndDateIsFoundOnlyByItsItemData) {
  host.UserSelectFolder(sub);
  JumpToMail(host, {"\\Box\\Inbox\\Sub", 22, "@55", ""}, state, events);
  EXPECT_EQ(state.FLastMailIndex, 1);
  JumpToMail(host, {"\\Box\\Inbox\\Sub", -1, "@55", ""}, state, events);
  EXPECT_EQ(state.FLastMailIndex, -1);
}

TEST_F(Mailboxes, AFolderThatCannotBeFollowedEndsTheJumpSilently) {
  host.UserSelectFolder(inbox);
  host.UserFocusRow(1);
  state = {inbox, 1, "\\Box\\Inbox"};
  // The cases are a folder missing under a known root, an unknown root, and an empty path. None of
  // them moves the selection, the focus or the remembered row.
  for (const char* folder : {"\\Box\\Missing", "\\Nowhere\\Inbox", ""}) {
    JumpToMail(host, {folder, 7, "2024/01/02 10:00@1200", "Hello"}, state, events);
    EXPECT_EQ(host.selectedFolder(), inbox) << folder;
    EXPECT_EQ(host.focusedRow(), 1) << folder;
    EXPECT_EQ(state.FLastMailIndex, 1) << folder;
  }
}

TEST_F(Mailboxes, AHostThatStaysBusyEndsTheJumpAtItsBound) {
  host.UserSelectFolder(inbox);
  // The host refuses the first three selections. The fourth call succeeds, so 4 calls in all show
  // that a few refusals are retried.
  host.refuseSelections = 3;
  JumpToMail(host, {"\\Box\\Sent", -1, "@1", "x"}, state, events);
  EXPECT_EQ(host.selectedFolder(), sent);  // a few refusals are waited out
  EXPECT_EQ(host.selectItemCalls, 4);

  // With refusals that never end, the jump stops at its retry bound. The selection stays on Sent,
  // and the reset state records no folder.
  host.refuseSelections = 1000000;
  state = {};
  JumpToMail(host, {"\\Box\\Inbox", 7, "@1", "x"}, state, events);
  EXPECT_EQ(host.selectedFolder(), sent);
  EXPECT_EQ(state.FLastFolderItem, 0u);

  host.refuseSelections = 0;
  // The selection never moves off the root, so the jump stops with Other selected and records no
  // folder.
  host.neverMoveFromRoot = true;
  JumpToMail(host, {"\\Other\\Inbox", -1, "@999", "Far"}, state, events);
  EXPECT_EQ(host.selectedFolder(), other);  // the root stayed selected: the jump gave up there
  EXPECT_EQ(state.FLastFolderItem, 0u);
}

TEST_F(Mailboxes, ARowIsTakenByItsItemDataOnlyWhenItShowsTheMailsKeyAndSubject) {
  host.UserSelectFolder(inbox);
  // The host numbered its rows afresh (it opened the mailbox again): item data 7 are World's now.
  host.RowsOf(inbox)[0].param = 8;
  host.RowsOf(inbox)[1].param = 7;
  JumpToMail(host, {"\\Box\\Inbox", 7, "2024/01/02 10:00@1200", "Hello"}, state, events);
  EXPECT_EQ(state.FLastMailIndex, 0);
  EXPECT_EQ(host.focusedRow(), 0);
}

TEST_F(Mailboxes, TwinsWithTheSameDateAndSizeAreToldApartByTheirSubject) {
  // Rows 0 and 1 share date and size, so only the subject separates them. Rows 2 and 3 share a
  // subject and size, and only row 3 is undated.
  host.RowsOf(otherInbox) = {{"Twin A", "2024/03/05 10:20", "99", 41},
                             {"Twin B", "2024/03/05 10:20", "99", 42},
                             {"Undated twin", "2024/03/06 08:00", "98", 43},
                             {"Undated twin", "", "98", 44}};
  struct Case {
    const char* what;
    MailRef m;
    int row;
  } cases[] = {
      {"after a root switch", {"\\Other\\Inbox", 42, "2024/03/05 10:20@99", "Twin B"}, 1},
      {"item data of the other twin", {"\\Other\\Inbox", 41, "2024/03/05 10:20@99", "Twin B"}, 1},
      {"no date: the row without one", {"\\Other\\Inbox", -1, "@98", "Undated twin"}, 3},
  };
  for (const Case& c : cases) {
    // The string pointers are compared, so only the first case starts from Sent. That forces a
    // root switch, after which the item data are not used.
    host.UserSelectFolder(c.what == cases[0].what ? sent : otherInbox);
    JumpToMail(host, c.m, state, events);
    EXPECT_EQ(state.FLastMailIndex, c.row) << c.what;
    EXPECT_EQ(host.focusedRow(), c.row) << c.what;
  }
}

TEST(Jump, AnUndatedMailWhoseSubjectRunsPastTheListBufferIsFoundAgain) {
  for (const AnsiCodePage* page : {&AnsiCodePage::Cp1252(), &AnsiCodePage::Cp932()}) {
    const testing::ScopedCodePage chosen(*page);
    // The loop appends two-byte pieces until the subject reaches 400 bytes (2 + 2 × 199).
    std::string subject = "ab";  // in CP932 byte 255 starts a double-byte character
    while (subject.size() < 400) subject += page == &AnsiCodePage::Cp932() ? "\x83\x41" : "xy";
    FakeHost host;
    const TreeItem box = host.AddFolder(0, "Box");
    const TreeItem inbox = host.AddFolder(box, "Inbox");
    const TreeItem sent = host.AddFolder(box, "Sent");
    host.RowsOf(inbox) = {{"Other", "", "77", 1}, {subject, "", "77", 2}};
    host.UserSelectFolder(inbox);
    host.UserFocusRow(1);
    // The reference is read from the list as a reader sees it, so its subject is whatever the
    // list's text buffer returned for this long row.
    MailRef m = ReadCurrentMail(host, inbox, 1);
    // With no item data, the row can only be found again by subject and size. Both rows have size
    // 77, so only the subject tells them apart.
    m.ItemParam = -1;  // as after a root switch
    host.UserSelectFolder(sent);
    RecordingEvents events;
    JumpState state;
    JumpToMail(host, m, state, events);
    EXPECT_EQ(state.FLastMailIndex, 1) << (page == &AnsiCodePage::Cp932() ? "CP932" : "1252");
  }
}

TEST_F(Mailboxes, AJumpThatCannotBeMadeChangesNothing) {
  host.UserSelectFolder(inbox);
  host.UserFocusRow(1);
  for (const char* folder : {"", "\\", "\\Box", "\\Box\\Missing", "\\Nowhere\\Inbox", "\\Other\\Missing"}) {
    state = {inbox, 1, "\\Box\\Inbox"};
    // The record of selections is cleared, so any tree selection during this jump would show up.
    host.selections.clear();
    events = {};
    JumpToMail(host, {folder, 7, "2024/01/02 10:00@1200", "Hello"}, state, events);
    // Only a folder missing in another mailbox is looked for there: that mailbox is opened.
    const int opened = std::string(folder) == "\\Other\\Missing" ? 1 : 0;
    EXPECT_EQ(events.folderChanges, opened) << folder;
    EXPECT_EQ(events.rootSwitches, opened) << folder;
    if (!opened) {
      EXPECT_TRUE(host.selections.empty()) << folder;
      EXPECT_EQ(host.focusedRow(), 1) << folder;
    }
    EXPECT_EQ(state.FLastMailIndex, 1) << folder;
  }
}

TEST_F(Mailboxes, AListFilledAfterTheSelectionReturnsIsWaitedFor) {
  // Rows arrive only after the selection call returns. WaitForEvents(0) lets Inbox's rows arrive
  // before row 1 is focused.
  host.fillLater = true;
  host.UserSelectFolder(inbox);
  host.WaitForEvents(0);
  host.UserFocusRow(1);
  // Sub's rows come a moment after the selection; until then the list shows Inbox's.
  JumpToMail(host, {"\\Box\\Inbox\\Sub", 21, "2024/02/01 09:00@300", "Deep"}, state, events);
  EXPECT_EQ(host.selectedFolder(), sub);
  // The jump must wait for Sub's rows. Otherwise it would search Inbox's stale rows, where Deep is
  // absent.
  EXPECT_EQ(state.FLastMailIndex, 0);
  // focusedMail() may be null when no row is focused; the comparison then uses an empty subject.
  EXPECT_EQ(host.focusedMail() ? host.focusedMail()->subject : "", "Deep");
  // Across a root switch, with the root's own (empty) list in between.
  JumpToMail(host, {"\\Other\\Inbox", -1, "2023/12/24 20:00@999", "Far"}, state, events);
  EXPECT_EQ(host.selectedFolder(), otherInbox);
  EXPECT_EQ(host.focusedMail() ? host.focusedMail()->subject : "", "Far");
}

TEST_F(Mailboxes, FolderLabelsWithUnreadCountsAndBackslashTrailBytesLeadToTheFolder) {
  host.SetLabel(inbox, "Inbox (3)");
  host.UserSelectFolder(sent);
  // Recorded when Inbox had five unread mails.
  JumpToMail(host, {"\\Box\\Inbox (5)", 8, "2024/01/03 11:00@2048", "World"}, state, events);
  EXPECT_EQ(host.selectedFolder(), inbox);
  EXPECT_EQ(state.FLastMailIndex, 1);
  host.selectItemCalls = 0;
  JumpToMail(host, {"\\Box\\Inbox", 7, "2024/01/02 10:00@1200", "Hello"}, state, events);
  // Inbox is already shown, so the second jump needs no tree selection.
  EXPECT_EQ(host.selectItemCalls, 0);  // the folder shown already
  EXPECT_EQ(state.FLastMailIndex, 0);

  const testing::ScopedCodePage japanese(AnsiCodePage::Cp932());
  const std::string soft = "\x83\x5c\x83\x74\x83\x67";  // a label whose first trail byte is a backslash
  const TreeItem folder = host.AddFolder(box, soft);
  host.RowsOf(folder) = {{"Soft", "2024/05/05 05:05", "5", 61}};
  // Under CP932 the path's separator split must not break inside the label at its backslash-valued
  // trail byte; otherwise the folder would not be found.
  JumpToMail(host, {"\\Box\\" + soft, 61, "2024/05/05 05:05@5", "Soft"}, state, events);
  EXPECT_EQ(host.selectedFolder(), folder);
  EXPECT_EQ(state.FLastMailIndex, 0);
}

}  // namespace
}  // namespace retracer
