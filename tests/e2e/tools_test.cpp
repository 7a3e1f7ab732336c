// Thread correction, its undo and the reference jump end to end: Retracer rewrites the stand-in host's
// mailbox, the host rebuilds its index from it, and the corrected or referenced mail is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

// The header of the message whose Message-Id field names `id`, from its first line to the empty line.
std::string HeaderOf(const std::string& mailbox, const std::string& id) {
  const size_t at = mailbox.find("Message-Id: " + id);
  if (at == std::string::npos) return "";
  const size_t start = mailbox.rfind("From:", at);
  const size_t end = mailbox.find("\r\n\r\n", at);
  return mailbox.substr(start, end - start + 2);
}

class Tools : public Browsing {
 protected:
  void SetUp() override {
    Start("[Retracer]\r\nUseThreadRepair=1\r\n");
    if (HasFatalFailure()) return;
    const auto buttons = ChildrenOfClass(form_, "RetracerFlatButton");
    thread_ = buttons[3];
    ASSERT_TRUE(IsWindowVisible(thread_));
  }
  // A host that fills its list a moment after the selection changes, and keeps the shown folder's
  // mailbox open (letting others rename it) as a mail client that reads its mails from the open file.
  void PrepareHost() override {
    for (const char* request : {"fill posted", "mailbox hold share"}) {
      bool ok = false;
      host().Request(request, &ok);
      ASSERT_TRUE(ok) << request;
    }
  }
  // The row showing `subject` (waited for: the host fills its list a moment after a change).
  int RowWithSubject(const std::string& subject) {
    int row = -1;
    WaitUntil([&] {
      for (const auto& r : host().Rows())
        if (r.subject == subject) row = r.index;
      return row >= 0;
    }, 5000);
    if (row < 0) {
      std::cerr << "no row " << subject << " in " << host().StateOf("list_folder") << ":\n";
      for (const auto& r : host().Rows()) std::cerr << "  " << r.index << " " << r.subject << "\n";
    }
    return row;
  }
  std::string FocusedSubject() {
    const int focused = std::atoi(host().StateOf("focused").c_str());
    for (const auto& r : host().Rows())
      if (r.index == focused) return r.subject;
    return "";
  }
  // Clicks Thread Repair (a run that asks something waits in its box until Answer).
  void ClickThread() {
    RECT r;
    GetWindowRect(thread_, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(GetAncestor(WindowFromPoint(centre), GA_ROOT), form_) << "Retracer's window is covered";
    ClickWindowCentre(thread_);
  }
  // The run is over when the button is enabled again and Retracer is back in its main loop.
  void WaitIdle() {
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(thread_) != 0; }, 20000)) << Trace();
    Settle();
  }
  // Answers the next box of Retracer's, whose text must contain `text`.
  void Answer(const std::string& text, int button) {
    HWND box = WaitForMessageBox(retracer_.id());
    ASSERT_NE(box, nullptr) << "no box with " << text << "; trace: " << Trace();
    EXPECT_NE(MessageBoxText(box).find(text), std::string::npos) << MessageBoxText(box);
    ASSERT_TRUE(ClickDialogButton(box, button));
    // A click the box did not take (Wine now and then drops one under a change of the foreground) is
    // given again, as a user would.
    if (!WaitUntil([&] { return !IsWindow(box); }, 3000)) ClickDialogButton(box, button);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << MessageBoxText(box);
  }
  ::testing::AssertionResult NoBox() {
    HWND box = WaitForMessageBox(retracer_.id(), 300);
    if (!box) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a box: " << MessageBoxText(box);
  }

  HWND thread_ = nullptr;
};

constexpr char kInbox[] = "\\Main\\InBox";
constexpr char kParentId[] = "<20240001.c20962@example.com>";
constexpr char kReplyId[] = "<20240002.daa5b3@example.com>";

TEST_F(Tools, ConnectAMailUnderItsParentKeepItAndUndoIt) {
  const std::string mbx = host().File("User0\\InBox.mbx");
  const std::string before = ReadFileBytes(mbx);
  View(kInbox, 0);
  const int reply = RowWithSubject("Schedule for next week #2");
  const int parent = RowWithSubject("Quarterly report #1");
  ASSERT_GE(reply, 0);
  ASSERT_GE(parent, 0);

  View(kInbox, reply);
  ClickThread();
  WaitIdle();
  EXPECT_NE(Trace().find(kReplyId), std::string::npos) << Trace();
  EXPECT_EQ(ReadFileBytes(mbx), before);

  View(kInbox, parent);
  ClickThread();
  Answer("as Reference to", IDYES);
  Answer("Abandon the change?", IDNO);
  WaitIdle();
  const std::string after = ReadFileBytes(mbx);
  EXPECT_NE(HeaderOf(after, kReplyId).find(std::string("In-Reply-To: ") + kParentId + "\r\nReferences: " + kParentId +
                                           "\r\n"),
            std::string::npos)
      << HeaderOf(after, kReplyId);
  // The host's rebuilt index has the parent, and the corrected mail is shown.
  EXPECT_NE(ReadFileBytes(host().File("User0\\InBox.idx")).find(std::string(kReplyId) + "\x02" + kParentId),
            std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return FocusedSubject() == "Schedule for next week #2"; })) << Trace();
  EXPECT_GE(host().CommandCount(32884), 1);

  // Undo from the menu puts the original bytes back.
  ASSERT_TRUE(ChooseFromPopupMenu(thread_, retracer_.id(), "iii", 1));
  Settle();
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(mbx) == before; })) << Trace();
}

TEST_F(Tools, MoveToTheTopThenMarkAndConnectAndAMarkEndsWithTheFolder) {
  const std::string mbx = host().File("User0\\InBox.mbx");
  View(kInbox, 0);
  const int answer = RowWithSubject("Re: Please check #5");  // References: <older@example.net> <...>
  ASSERT_GE(answer, 0);
  const std::string id = "<20240007.3fd789@example.net>";
  ASSERT_NE(HeaderOf(ReadFileBytes(mbx), id).find("References:"), std::string::npos);

  View(kInbox, answer);
  ClickThread();
  Answer("move it to the top", IDYES);
  Answer("Abandon the change?", IDNO);
  WaitIdle();
  const std::string top = HeaderOf(ReadFileBytes(mbx), id);
  EXPECT_EQ(top.find("References:"), std::string::npos) << top;
  EXPECT_EQ(top.find("In-Reply-To:"), std::string::npos) << top;

  // A mark, then the same mail again: the mark ends without a question.
  const int reply = RowWithSubject("Schedule for next week #2");
  View(kInbox, reply);
  ClickThread();
  WaitIdle();
  const std::string unchanged = ReadFileBytes(mbx);
  ClickThread();
  WaitIdle();
  EXPECT_TRUE(NoBox());
  EXPECT_EQ(ReadFileBytes(mbx), unchanged);

  // A mark, then another folder: the mark ends; the next run marks again.
  ClickThread();
  WaitIdle();
  View("\\Main\\Projects", 0);
  View(kInbox, 0);
  View(kInbox, RowWithSubject("Quarterly report #1"));
  ClickThread();
  WaitIdle();
  EXPECT_TRUE(NoBox()) << "a mark that survived the folder change would ask to connect";
  EXPECT_EQ(ReadFileBytes(mbx), unchanged);
}

TEST_F(Tools, AReceivingHostRefusesBeforeAndAfterwardsTheUndoItemPutsTheChangeIntoEffect) {
  const std::string mbx = host().File("User0\\InBox.mbx");
  const std::string before = ReadFileBytes(mbx);
  View(kInbox, 0);
  View(kInbox, RowWithSubject("Schedule for next week #2"));
  ClickThread();
  WaitIdle();
  View(kInbox, RowWithSubject("Quarterly report #1"));

  // Receiving when the run starts: refused, nothing written.
  bool ok = false;
  host().Request("transfer start", &ok);
  ASSERT_TRUE(ok);
  ClickThread();
  Answer("receiving.", IDOK);
  WaitIdle();
  host().Request("transfer stop", &ok);
  EXPECT_EQ(ReadFileBytes(mbx), before);
  EXPECT_FALSE(FileExists(host().File("User0\\InBox.rbk")));
  EXPECT_TRUE(IsWindowEnabled(host().Window("mdi")));

  // Receiving from the moment the user confirms: the corrected copy waits in the backup.
  ClickThread();
  HWND confirm = WaitForMessageBox(retracer_.id());
  ASSERT_NE(confirm, nullptr) << Trace();
  host().Request("transfer start", &ok);
  ASSERT_TRUE(ok);
  Answer("as Reference to", IDYES);
  Answer("receiving.", IDOK);
  WaitIdle();
  host().Request("transfer stop", &ok);
  EXPECT_EQ(ReadFileBytes(mbx), before);
  const std::string waiting = ReadFileBytes(host().File("User0\\InBox.rbk"));
  EXPECT_NE(HeaderOf(waiting, kReplyId).find(std::string("In-Reply-To: ") + kParentId), std::string::npos);
  EXPECT_TRUE(IsWindowEnabled(host().Window("mdi")));

  // The undo item puts it into effect.
  ASSERT_TRUE(ChooseFromPopupMenu(thread_, retracer_.id(), "iii", 1));
  Settle();
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(mbx) == waiting; })) << Trace();
  EXPECT_EQ(ReadFileBytes(host().File("User0\\InBox.rbk")), before);
}

// A host that holds its mailbox so that it cannot be renamed: the exchange is refused and nothing is lost.
TEST_F(Tools, AMailboxTheHostHoldsAgainstRenamesIsLeftAsItWas) {
  const std::string mbx = host().File("User0\\InBox.mbx");
  const std::string idx = host().File("User0\\InBox.idx");
  bool ok = false;
  host().Request("mailbox hold lock", &ok);
  ASSERT_TRUE(ok);
  View(kInbox, 0);
  View(kInbox, RowWithSubject("Schedule for next week #2"));
  ClickThread();
  WaitIdle();
  View(kInbox, RowWithSubject("Quarterly report #1"));
  const std::string before = ReadFileBytes(mbx);
  ClickThread();
  Answer("as Reference to", IDYES);
  Answer("creating a MBX file", IDOK);
  WaitIdle();
  EXPECT_EQ(ReadFileBytes(mbx), before);
  EXPECT_FALSE(FileExists(host().File("User0\\InBox.tmpmbx")));
  EXPECT_EQ(ReadFileBytes(idx).find(std::string(kReplyId) + "\x02" + kParentId), std::string::npos);
  EXPECT_TRUE(IsWindowEnabled(host().Window("mdi")));
  EXPECT_TRUE(NoBox());
}

TEST_F(Tools, ReferenceJumpToTheParentInTheSameFolderAndAMailWithoutOne) {
  View(kInbox, 0);
  const int answer = RowWithSubject("Re: Please check #5");
  View(kInbox, answer);
  PressInHost({VK_MENU, VK_SHIFT, VK_LEFT});
  EXPECT_TRUE(WaitUntil([&] { return FocusedSubject() == "Please check #5"; })) << Trace();
  EXPECT_TRUE(NoBox());

  View(kInbox, RowWithSubject("Quarterly report #1"));
  PressInHost({VK_MENU, VK_SHIFT, VK_LEFT});
  Answer("has no parent thread", IDOK);
}

// An answer in the inbox to a mail of one's own: its parent is found in the first account's sent folder;
// that reply names the folder of its own parent, and the next jump goes back there.
TEST_F(Tools, ReferenceJumpFindsTheParentInTheSentFolderAndFollowsTheFolderHint) {
  const std::string inbox = kInbox;
  const std::string sent = "\\Main\\Outbox\\Sent";
  View(inbox, 0);
  int answer = -1;
  for (const auto& r : host().Rows())
    if (r.subject.rfind("Re: Re: ", 0) == 0) answer = r.index;
  ASSERT_GE(answer, 0);
  View(inbox, answer);
  const std::string parentSubject = host().Rows()[static_cast<size_t>(answer)].subject.substr(4);
  PressInHost({VK_MENU, VK_SHIFT, VK_LEFT});
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("folder") == sent; })) << Trace();
  EXPECT_TRUE(WaitUntil([&] { return FocusedSubject() == parentSubject; })) << FocusedSubject() << "; " << Trace();
  EXPECT_TRUE(NoBox());

  Settle();
  PressInHost({VK_MENU, VK_SHIFT, VK_LEFT});
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("folder") == inbox; })) << Trace();
  EXPECT_TRUE(WaitUntil([&] { return "Re: " + FocusedSubject() == parentSubject; })) << FocusedSubject();
}

}  // namespace
}  // namespace e2e
