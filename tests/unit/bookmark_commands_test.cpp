// The bookmark commands against a host in memory and index files in a temporary folder: adding with the
// editor's choice, the errors of the index lookup, jumping, following a moved mail and editing.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/settings.h"
#include "core/file_ops.h"
#include "core/zone_time.h"
#include "host/host_windows.h"
#include "mailbox/data_folders.h"
#include "mailbox/host_edit.h"
#include "navigation/bookmark_commands.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/fake_registry.h"
#include "tests/support/fake_window_list.h"
#include "tests/support/recording_hook_library.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::FakeHost;
using testing::FakePrompts;

// List dates to the minute, apart from any locale.
class MinuteDates final : public ListDateFormatter {
 public:
  // Decodes the time and prints it with zero padding down to the minute. The host rows and the
  // expected dates then match whatever the locale.
  std::string FormatListDate(DateTime value) const override {
    const CalendarTime t = DecodeDateTime(value);
    char out[32];
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return out;
  }
};

// Builds one index line of twelve fields, joined by the 0x02 byte and ended with CRLF. The given
// offset, sender, subject, stamp and size go into their fields, and the rest are fixed.
std::string IndexLine(int offset, const std::string& from, const std::string& subject, uint32_t stamp, int size) {
  const std::string fields[] = {std::to_string(offset), from, "", subject, std::to_string(stamp), "", "<id>", "", "",
                                std::to_string(size), "0", "0"};
  std::string line = fields[0];
  for (size_t i = 1; i < std::size(fields); ++i) line += "\x02" + fields[i];
  return line + "\r\n";
}

// The main window as the commands and the jump see it.
struct Window : NavigatorPort, HostEditPort, BookmarkPort {
  // openFrames goes up on BeginOperation and down on EndOperation. It must be 0 after each command
  // for the operations to be balanced. menuBuilds counts BookmarksChanged calls.
  int menuBuilds = 0, openFrames = 0, threadMarksCleared = 0;
  bool mdiEnabled = true;
  std::string clipboard;
  std::vector<std::string> log;
  // BookmarkPort
  void BookmarksChanged() override { ++menuBuilds; }
  void BeginOperation() override { ++openFrames; }
  void EndOperation() override { --openFrames; }
  void EnableHostMdiWindow(bool enable) override { mdiEnabled = enable; }
  void ClearThreadMark() override { ++threadMarksCleared; }
  void SendHostCommand(int) override {}
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  void AddLogLine(const std::string& line) override { log.push_back(line); }
  // NavigatorPort
  void FolderChanging() override {}
  void RootSwitched() override {}
  void ChangeHookEnable(bool) override {}
  void DockToHost() override {}
  void UpdateButtons() override {}
  void UnreadJump() override {}
  // HostEditPort
  void ChangeBeckyReceiveCancel(bool) override {}
  void DisableButtons() override {}
  void PaintSystemPanel(bool) override {}
  void ShowBusyCursor(bool) override {}
  void BringHostToForeground() override {}
  void FocusMainWindow() override {}
  // The host is never busy, so no command here waits for it or asks the user.
  bool IsHostReceiving() override { return false; }
  void ProcessMessages() override {}
  void JumpToCurrentHistoryEntry() override {}
  void EnableUndo(bool) override {}
  void ShowErrorMessage(int, int) override {}
};

// This is the index stamp of the bookmarked mail "Hello". The other mail is 60 seconds older.
constexpr uint32_t kStamp = 1700000000;

struct BookmarkCommands : ::testing::Test {
  // Sets the temporary folder as the host's data folder, with account 0 named "Box" in User0. The
  // inbox index holds two mails and the archive index is empty. The list rows use the same
  // formatter on the same stamps, so each row matches its index line. Row 1, "Hello", is focused.
  void SetUp() override {
    registry.SetString(kHostSettingsKey, "HomeDir", tmp.path());
    registry.SetString(std::string(kHostUsersKey) + "\\0", "Account", "Box");
    tmp.MakeDir("User0");
    inboxIdx = tmp / "User0\\Inbox.idx";
    archiveIdx = tmp / "User0\\Archive.idx";
    testing::WriteFileBytes(inboxIdx, IndexLine(0, "Other", "Other mail", kStamp - 60, 50) +
                                          IndexLine(100, "Alice", "Hello", kStamp, 2048));
    testing::WriteFileBytes(archiveIdx, "");
    date = dates.FormatListDate(*IndexTimeToLocal(zone, kStamp));
    host.RowsOf(inbox) = {{"Other mail", dates.FormatListDate(*IndexTimeToLocal(zone, kStamp - 60)), "50", 7},
                          {"Hello", date, "2048", 8}};
    host.UserSelectFolder(inbox);
    host.UserFocusRow(1);
    host.subjectLabel = "Subject: Hello";
  }

  // The editor confirmed with `tag` chosen; what it was opened with is kept.
  void ChooseFolder(int tag) {
    // Copies the model the editor was opened with into `opened`, then confirms with the given
    // folder tag.
    prompts.AnswerDialog<BookmarkEditorModel>([this, tag](BookmarkEditorModel& m) {
      opened = m;
      m.Tag = tag;
      return kIdOk;
    });
  }

  testing::TempFolder tmp;
  std::string inboxIdx, archiveIdx, date;
  FakeHost host;
  TreeItem box = host.AddFolder(0, "Box");
  TreeItem inbox = host.AddFolder(box, "Inbox");
  TreeItem archive = host.AddFolder(box, "Archive");
  testing::FakeRegistry registry;
  testing::FakeWindowList windows;
  testing::RecordingHookLibrary hook;
  testing::FakeClock clock;
  testing::FakeRandom random;
  FakePrompts prompts;
  TimeZoneInfo zone;
  MinuteDates dates;
  TRetracerSettings settings;
  HostWindows hostWindows;
  Window window;
  // Members are built in declaration order. The host's folders, the registry, the fakes and the
  // window must all exist before the navigator, the editor and the tool context that refer to
  // them. bookmarks comes last.
  Navigator navigator{host, window};
  MailboxEditor editor{window};
  ToolContext tools{host,   hostWindows, windows, registry, zone,  dates,   prompts,
                    editor, navigator,   hook,    clock,    random, settings, window};
  BookmarkArray store;
  Bookmarks bookmarks{tools, store, settings, window};
  BookmarkEditorModel opened;
};

// The store has a folder entry with two entries under it, followed by a top-level entry. Keeping
// the preselected folder puts the new entry after "old" at level 2 and moves "top" down one slot.
// Its date is the index stamp and the size joined by "@".
TEST_F(BookmarkCommands, AddFilesTheFocusedMailAfterTheChosenFoldersEntries) {
  store[0] = {"\\\\Box", "", "", "", 1};
  store[1] = {"\\Box\\Inbox", "old", "1@1", "x", 2};
  store[2] = {"\\Box\\Inbox", "top", "2@2", "y", 1};
  prompts.AnswerDialog<BookmarkEditorModel>([this](BookmarkEditorModel& m) {
    opened = m;
    m.width = 500;
    return kIdOk;  // the preselected folder kept
  });
  bookmarks.AddBookmark();
  EXPECT_TRUE(opened.ChoosesFolder());
  EXPECT_EQ(opened.Tag, 0);  // the folder named after the mail's account
  // The editor opened at the width held in settings, and the width it closed with replaces that
  // setting.
  EXPECT_EQ(opened.width, 350);
  EXPECT_EQ(settings.BookmarkWindowWidth, 500);
  EXPECT_EQ(store[2], (BookmarkEntry{"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 2}));
  EXPECT_EQ(store[3].Subject, "top");
  EXPECT_EQ(window.log, std::vector<std::string>{"2"});
  EXPECT_EQ(window.openFrames, 0);
  EXPECT_TRUE(window.mdiEnabled);
  EXPECT_EQ(window.menuBuilds, 1);
}

TEST_F(BookmarkCommands, FoldersShowingUnreadCountsAreFoundByTheirOwnNames) {
  host.SetLabel(inbox, "Inbox (3)");
  host.SetLabel(archive, "Archive (12)");
  // Tag -1 is the choice this test makes. The only prompt is then the editor, and the entry is
  // filed at level 1 under the inbox's own name.
  ChooseFolder(-1);
  bookmarks.AddBookmark();
  EXPECT_TRUE(prompts.asked.size() == 1 && prompts.asked[0].kind == "dialog") << prompts.asked.back().text;
  EXPECT_EQ(store[0], (BookmarkEntry{"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1}));

  // The mail moves on to the archive, whose label shows a count too.
  host.RowsOf(archive) = {host.RowsOf(inbox).back()};
  host.RowsOf(inbox).pop_back();
  testing::WriteFileBytes(archiveIdx, IndexLine(0, "Alice", "Hello", kStamp, 2048));
  testing::WriteFileBytes(inboxIdx, "");
  // The jump finds the mail in the archive, even though both labels carry counts, and rewrites the
  // entry's folder.
  bookmarks.MenuClick(0);
  EXPECT_EQ(host.selectedFolder(), archive);
  EXPECT_EQ(store[0].Folder, "\\Box\\Archive");
}

TEST_F(BookmarkCommands, AddThatCannotBeMadeChangesNothingAndSaysWhy) {
  const struct {
    const char* what;
    std::function<void(BookmarkCommands&)> arrange;
    bool editorOpens;
    int answer;              // the editor's result
    unsigned message;        // 0: none
    int helpContext;
  } cases[] = {
      {"full store", [](BookmarkCommands& t) { t.store[255] = {"\\Box\\Inbox", "s", "1@1", "", 1}; }, false, 0,
       IDS_BOOKMARKS_FULL, 0},
      {"no mail focused", [](BookmarkCommands& t) { t.host.UserFocusRow(-1); }, false, 0, 0, 0},
      {"editor cancelled", [](BookmarkCommands&) {}, true, kIdCancel, 0, 0},
      {"no index file", [](BookmarkCommands& t) { fs::Remove(t.inboxIdx); }, true, kIdOk,
       IDS_INDEX_NOT_FOUND, 42},
      {"mail not in the index", [](BookmarkCommands& t) { testing::WriteFileBytes(t.inboxIdx, ""); }, true, kIdOk,
       IDS_MAIL_NOT_IN_INDEX, 41},
  };
  // Each case starts again from an empty store, an inbox index holding just "Hello", row 1 focused
  // and no prompts. A case's arrangement then changes only what it tests.
  for (const auto& c : cases) {
    BookmarkCommands& t = *this;
    store = BookmarkArray{};
    testing::WriteFileBytes(inboxIdx, IndexLine(100, "Alice", "Hello", kStamp, 2048));
    host.UserFocusRow(1);
    prompts.asked.clear();
    c.arrange(t);
    const BookmarkArray before = store;
    // An answer is queued only when the editor should open. AllAnswered then shows that the editor
    // opened in exactly the expected cases.
    if (c.editorOpens) prompts.AnswerDialog<BookmarkEditorModel>([&c](BookmarkEditorModel&) { return c.answer; });
    bookmarks.AddBookmark();
    EXPECT_EQ(store, before) << c.what;
    EXPECT_TRUE(prompts.AllAnswered()) << c.what;
    const bool boxShown = !prompts.asked.empty() && prompts.asked.back().kind == "box";
    EXPECT_EQ(boxShown, c.message != 0) << c.what;
    if (boxShown) {
      // The message must start with the resource text. More text, such as the index file's name,
      // may follow it.
      EXPECT_EQ(prompts.asked.back().text.rfind(prompts.Text(c.message), 0), 0u) << c.what;
      EXPECT_EQ(prompts.asked.back().helpContext, c.helpContext) << c.what;
    }
    EXPECT_EQ(window.openFrames, 0) << c.what;
    EXPECT_TRUE(window.mdiEnabled) << c.what;
  }
}

TEST_F(BookmarkCommands, TheMissingIndexIsNamedInTheMessage) {
  fs::Remove(inboxIdx);
  ChooseFolder(-1);
  bookmarks.AddBookmark();
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_NE(prompts.asked.back().text.find("Inbox.idx"), std::string::npos) << prompts.asked.back().text;
  // A failed index lookup clears the thread mark once.
  EXPECT_EQ(window.threadMarksCleared, 1);
}

// After the swap, row 1 is the other mail. The jump must find "Hello" by its data rather than by
// its old row, and it records "Hello" as the current history entry.
TEST_F(BookmarkCommands, AJumpFindsTheMailWhereverTheListHasItNow) {
  store[0] = {"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1};
  std::swap(host.RowsOf(inbox)[0], host.RowsOf(inbox)[1]);  // re-sorted
  host.UserFocusRow(1);
  bookmarks.MenuClick(0);
  ASSERT_NE(host.focusedMail(), nullptr);
  EXPECT_EQ(host.focusedMail()->subject, "Hello");
  EXPECT_EQ(navigator.history().Slot(navigator.history().Position()).Subject, "Hello");
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(BookmarkCommands, AMailThatIsGoneTurnsTheBookmarkUnresolvedAfterOfferingItsSubject) {
  store[0] = {"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1};
  host.RowsOf(inbox).pop_back();
  // Yes to the not-found box copies the subject to the clipboard. The emptied date marks the entry
  // unresolved, and the menu is rebuilt once.
  prompts.AnswerBox(kIdYes);
  bookmarks.MenuClick(0);
  EXPECT_EQ(window.clipboard, "Hello");
  EXPECT_EQ(store[0].Date, "");
  EXPECT_EQ(store[0].Folder, "\\Box\\Inbox");
  EXPECT_EQ(window.menuBuilds, 1);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, prompts.Text(IDS_BOOKMARK_NOT_FOUND));
  EXPECT_EQ(prompts.asked[0].helpContext, 66);
  // From now on a jump only offers the subject; No copies nothing.
  window.clipboard.clear();
  prompts.AnswerBox(kIdNo);
  // A bookmark that has lost its date no longer selects anything on a jump.
  host.selections.clear();
  bookmarks.MenuClick(0);
  EXPECT_EQ(window.clipboard, "");
  EXPECT_TRUE(host.selections.empty());
}

// Only the archive holds a mail with the bookmark's subject and stamp@size, so the entry, the
// focus and the history all move there without a prompt.
TEST_F(BookmarkCommands, ABookmarkFollowsItsMailToTheOneOtherFolderThatHoldsIt) {
  store[0] = {"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1};
  host.RowsOf(archive) = {host.RowsOf(inbox).back()};
  host.RowsOf(inbox).pop_back();
  testing::WriteFileBytes(archiveIdx, IndexLine(0, "Alice", "Hello", kStamp, 2048));
  testing::WriteFileBytes(inboxIdx, IndexLine(0, "Other", "Other mail", kStamp - 60, 50));
  bookmarks.MenuClick(0);
  EXPECT_EQ(host.selectedFolder(), archive);
  ASSERT_NE(host.focusedMail(), nullptr);
  EXPECT_EQ(host.focusedMail()->subject, "Hello");
  EXPECT_EQ(store[0], (BookmarkEntry{"\\Box\\Archive", "Hello", "1700000000@2048", "Alice", 1}));
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(navigator.history().Slot(navigator.history().Position()).Folder, "\\Box\\Archive");
}

// More than one match, or a match with a different subject or size, is not followed. The entry
// keeps its folder and loses its date.
TEST_F(BookmarkCommands, AMailFoundTwiceOrWithAnotherSubjectIsNotFollowed) {
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"twice", IndexLine(0, "Alice", "Hello", kStamp, 2048) + IndexLine(9, "Alice", "Hello", kStamp, 2048)},
      {"another subject", IndexLine(0, "Alice", "Goodbye", kStamp, 2048)},
      {"another size", IndexLine(0, "Alice", "Hello", kStamp, 2049)},
  };
  for (const auto& c : cases) {
    store[0] = {"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1};
    host.RowsOf(inbox) = {};
    testing::WriteFileBytes(archiveIdx, c.archive);
    prompts.AnswerBox(kIdNo);
    bookmarks.MenuClick(0);
    EXPECT_EQ(store[0].Folder, "\\Box\\Inbox") << c.what;
    EXPECT_EQ(store[0].Date, "") << c.what;
  }
}

// While the host shows a dialog, the jump is refused before the lookup. The date survives and no
// box is shown.
TEST_F(BookmarkCommands, AJumpRefusedWhileTheHostShowsADialogKeepsTheBookmark) {
  store[0] = {"\\Box\\Inbox", "Hello", "1700000000@2048", "Alice", 1};
  host.RowsOf(inbox).pop_back();
  host.modal = true;
  bookmarks.MenuClick(0);
  EXPECT_EQ(store[0].Date, "1700000000@2048");
  EXPECT_TRUE(prompts.asked.empty());
}

// Cancel leaves the store and the menu as they were, but the editor's size is still saved. On OK
// the editor's result replaces the store.
TEST_F(BookmarkCommands, EditingReplacesTheStoreOnOkOnly) {
  store[0] = {"\\\\Work", "", "", "", 1};
  store[1] = {"\\Box\\Inbox", "a", "1@1", "", 2};
  store[2] = {"\\Box\\Inbox", "b", "2@2", "", 1};
  const BookmarkArray before = store;
  prompts.AnswerDialog<BookmarkEditorModel>([](BookmarkEditorModel& m) {
    m.height = 400;
    m.result = BookmarkArray{};
    return kIdCancel;
  });
  bookmarks.EditBookmarks();
  EXPECT_EQ(store, before);
  EXPECT_EQ(settings.BookmarkWindowHeight, 400);  // the size is kept either way
  EXPECT_EQ(window.menuBuilds, 0);

  prompts.AnswerDialog<BookmarkEditorModel>([](BookmarkEditorModel& m) {
    EXPECT_FALSE(m.ChoosesFolder());
    BookmarkTree tree(m.slots, false, m.captions, "Bookmark");
    // Dropping slot 2 onto slot 0 makes "b" the first entry under the Work folder. "a" follows it.
    tree.Drop(tree.FindSlot(2), tree.FindSlot(0));
    EXPECT_TRUE(m.jump);
    m.result = tree.Result();
    return kIdOk;
  });
  bookmarks.EditBookmarks();
  EXPECT_EQ(store[0].Folder, "\\\\Work");
  EXPECT_EQ(store[1].Subject, "b");
  EXPECT_EQ(store[1].Level, 2);
  EXPECT_EQ(store[2].Subject, "a");
  EXPECT_EQ(window.menuBuilds, 1);
}

}  // namespace
}  // namespace retracer
