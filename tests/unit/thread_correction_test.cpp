// Thread correction against a host in memory and real mailbox and index files: the mark, the connect, the
// move to the top, the questions, the host receiving, and a rewrite that fails or goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/file_ops.h"
#include "resources/resource_ids.h"
#include "tests/support/tool_bed.h"
#include "tools/thread_correction.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

using testing::BedMail;
using testing::Mail;
using testing::ToolBed;

// kDay2 is kDay1 plus 86400, one day later, so a reply stamped kDay2 comes after a parent stamped
// kDay1.
constexpr uint32_t kDay1 = 1000000000;
constexpr uint32_t kDay2 = 1000086400;

// The tool shares the bed's context. The host window's clear-mark notification is routed to
// ClearMark, so whatever the host reports as ending the mark reaches the tool.
struct ThreadBed : ToolBed {
  ThreadCorrection tool{context};
  ThreadBed() {
    window.onClearThreadMark = [this] { tool.ClearMark(); };
  }
  // The questions asked, by message id ("#65280"), in order.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    // Keeps the first six characters, "#" and five digits, so a text with a trailing line break
    // such as "#65309\n" compares as "#65309".
    for (const auto& a : prompts.asked) out.push_back(a.text.substr(0, 6));
    return out;
  }
  // True when any line of the window's log equals the given line exactly.
  bool Logged(const std::string& line) const { return std::count(window.log.begin(), window.log.end(), line) > 0; }
};

using Texts = std::vector<std::string>;

// A parent and its reply, which the host lists unthreaded.
std::vector<BedMail> ParentThenReply() {
  // The parent is older and listed first. The reply carries no In-Reply-To or References, so
  // nothing links the two.
  return {Mail("<parent@x>", "Plans", kDay1), Mail("<reply@x>", "Re: Plans", kDay2)};
}

// The first click, on the reply, only marks it: the mailbox keeps every byte and the reply's
// Message-Id is logged.
TEST(ThreadCorrection, MarkThenConnectUnderTheSelectedParent) {
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, ParentThenReply());
  const std::string before = bed.FileOf(bed.inbox, "mbx");
  bed.Select(bed.inbox, 1);
  bed.tool.ThreadButtonClick();
  EXPECT_TRUE(bed.tool.Marked());
  EXPECT_EQ(bed.tool.MarkedMail().MessageId, "<reply@x>");
  EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before) << "marking changes nothing";
  EXPECT_TRUE(bed.Logged("<reply@x>"));

  bed.Select(bed.inbox, 0);
  // Answers are queued in the order the questions come: Yes to the confirmation, then No to the
  // question that follows.
  bed.prompts.AnswerBox(kIdYes);  // 65280
  bed.prompts.AnswerBox(kIdNo);   // keep the change
  bed.tool.ThreadButtonClick();
  EXPECT_EQ(bed.Asked(), (Texts{"#65280", "#65282"}));
  EXPECT_FALSE(bed.tool.Marked());

  // The two new fields go after the reply's Message-Id and X-Stamp lines, just before the blank
  // line that ends its header, and both name the parent.
  const std::string after = bed.FileOf(bed.inbox, "mbx");
  EXPECT_NE(after.find("Message-Id: <reply@x>\r\nX-Stamp: 1000086400\r\nIn-Reply-To: <parent@x>\r\n"
                       "References: <parent@x>\r\n\r\n"),
            std::string::npos);
  // The rbk file holds the mailbox exactly as it was before the rewrite.
  EXPECT_EQ(bed.FileOf(bed.inbox, "rbk"), before);
  // The host's rebuilt index carries the parent, and the corrected mail is shown.
  EXPECT_NE(bed.FileOf(bed.inbox, "idx").find("<reply@x>\x02<parent@x>"), std::string::npos);
  ASSERT_NE(bed.view.focusedMail(), nullptr) << "the jump found the corrected mail, whose size has changed";
  EXPECT_EQ(bed.view.focusedMail()->subject, "Re: Plans");
  EXPECT_TRUE(bed.Logged("MBX Replace"));
  EXPECT_TRUE(bed.Logged("IDX Reconstruct"));
  EXPECT_TRUE(bed.Logged("Start Mail Move"));
  EXPECT_FALSE(bed.Logged("MBX Reorganize")) << "the reply already stands after its parent";
  EXPECT_FALSE(bed.hook.receiveCancel);
  EXPECT_TRUE(bed.window.mdiEnabled);

  // Undo puts back the mailbox as it was before the connect.
  UndoLastRewrite(bed.context);
  EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before);
}

// Here the reply stands before its parent, so the connect is followed by a reorganize of the
// mailbox, and the host's reorganize command is sent exactly once.
TEST(ThreadCorrection, AMailBeforeItsNewParentHasTheMailboxReorganized) {
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, {Mail("<reply@x>", "Re: Plans", kDay2), Mail("<parent@x>", "Plans", kDay1)});
  bed.Select(bed.inbox, 0);
  bed.tool.ThreadButtonClick();
  bed.Select(bed.inbox, 1);
  bed.prompts.AnswerBox(kIdYes);
  bed.prompts.AnswerBox(kIdNo);
  bed.tool.ThreadButtonClick();
  EXPECT_TRUE(bed.Logged("MBX Reorganize"));
  EXPECT_EQ(std::count(bed.window.commands.begin(), bed.window.commands.end(), kHostCmdReorganize), 1);
}

TEST(ThreadCorrection, MoveToTheTopOrMarkAMailThatHasAReference) {
  // The reply already has an In-Reply-To and a two-line References field, whose second line is a
  // continuation starting with a space.
  const std::string references = "In-Reply-To: <old@x>\r\nReferences: <root@x>\r\n <old@x>\r\n";
  // The first click asks with Yes, No and Cancel, with the third button as default. Yes strips the
  // reference fields at once and then asks the keep question. No marks the mail as a plain click
  // would. Cancel leaves both the mailbox and the mark untouched.
  for (int answer : {kIdYes, kIdNo, kIdCancel}) {
    ThreadBed bed;
    bed.WriteFolder(bed.inbox, {Mail("<parent@x>", "Plans", kDay1), Mail("<reply@x>", "Re: Plans", kDay2, references)});
    const std::string before = bed.FileOf(bed.inbox, "mbx");
    bed.Select(bed.inbox, 1);
    bed.prompts.AnswerBox(answer);                   // 65310
    if (answer == kIdYes) bed.prompts.AnswerBox(kIdNo);  // keep the change
    bed.tool.ThreadButtonClick();
    EXPECT_TRUE(bed.prompts.AllAnswered()) << answer;
    EXPECT_EQ(bed.prompts.asked[0].flags, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
    const std::string after = bed.FileOf(bed.inbox, "mbx");
    if (answer == kIdYes) {
      EXPECT_EQ(after.find("In-Reply-To"), std::string::npos);
      EXPECT_EQ(after.find("<old@x>"), std::string::npos) << "continuation lines go with their field";
      EXPECT_FALSE(bed.tool.Marked());
      continue;
    }
    EXPECT_EQ(after, before) << answer;
    EXPECT_EQ(bed.tool.Marked(), answer == kIdNo);
    if (answer != kIdNo) continue;
    // No: the mark stands, and the next run connects it.
    bed.Select(bed.inbox, 0);
    bed.prompts.AnswerBox(kIdYes);
    bed.prompts.AnswerBox(kIdNo);
    bed.tool.ThreadButtonClick();
    // The connect on the marked mail writes the two new fields at the end of its header.
    EXPECT_NE(bed.FileOf(bed.inbox, "mbx").find("In-Reply-To: <parent@x>\r\nReferences: <parent@x>\r\n\r\n"),
              std::string::npos);
  }
}

// The parent's date and UseThreadNoDialog decide the questions. A parent newer than the reply
// (kDay2 + 60) is asked about with its own message, and without dialogs only that date question is
// left.
TEST(ThreadCorrection, TheQuestionsOfTheConnectStep) {
  const struct {
    bool parentNewer;
    bool noDialog;
    Texts asked;
  } cases[] = {
      {false, false, {"#65280", "#65282"}},
      {true, false, {"#65311", "#65282"}},  // a newer parent asks 65311 instead of 65280
      {false, true, {}},
      {true, true, {"#65311"}},  // without dialogs the date question stays
  };
  for (const auto& c : cases) {
    ThreadBed bed;
    bed.settings.UseThreadNoDialog = c.noDialog;
    bed.WriteFolder(bed.inbox, {Mail("<parent@x>", "Plans", c.parentNewer ? kDay2 + 60 : kDay1),
                                Mail("<reply@x>", "Re: Plans", kDay2)});
    bed.Select(bed.inbox, 1);
    bed.tool.ThreadButtonClick();
    bed.Select(bed.inbox, 0);
    // Answers follow the expected list: No to the keep question, so the change stands, and Yes to
    // any other.
    for (const std::string& q : c.asked) bed.prompts.AnswerBox(q == "#65282" ? kIdNo : kIdYes);
    bed.tool.ThreadButtonClick();
    EXPECT_EQ(bed.Asked(), c.asked) << c.parentNewer << c.noDialog;
    if (!c.asked.empty()) {
      // The first question's help context is 44 for the date question and 45 for the plain
      // confirmation.
      EXPECT_EQ(bed.prompts.asked[0].helpContext, c.asked[0] == "#65311" ? 44 : 45);
    }
    // In every case the connect is written.
    EXPECT_NE(bed.FileOf(bed.inbox, "mbx").find("In-Reply-To: <parent@x>"), std::string::npos);
  }
}

TEST(ThreadCorrection, NoToTheConfirmationAndConnectingAMailToItselfChangeNothing) {
  // With itself, the second click falls on the marked reply again and asks nothing; otherwise the
  // confirmation is answered No. Either way the mark ends, the mailbox keeps its bytes and no rbk
  // file is made.
  for (bool itself : {false, true}) {
    ThreadBed bed;
    bed.WriteFolder(bed.inbox, ParentThenReply());
    const std::string before = bed.FileOf(bed.inbox, "mbx");
    bed.Select(bed.inbox, 1);
    bed.tool.ThreadButtonClick();
    if (!itself) {
      bed.Select(bed.inbox, 0);
      bed.prompts.AnswerBox(kIdNo);
    }
    bed.tool.ThreadButtonClick();
    EXPECT_EQ(bed.Asked(), itself ? Texts{} : Texts{"#65280"});
    EXPECT_FALSE(bed.tool.Marked());
    EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before);
    EXPECT_FALSE(fs::Exists(bed.PathOf(bed.inbox, "rbk")));
  }
}

TEST(ThreadCorrection, MailsWithoutMessageIdOrIndex) {
  // The selected mail has no Message-Id: refused when marking, and when connecting (the mark ends).
  for (bool marking : {true, false}) {
    ThreadBed bed;
    bed.WriteFolder(bed.inbox, {Mail("", "No id", kDay1), Mail("<reply@x>", "Re: Plans", kDay2)});
    if (!marking) {
      bed.Select(bed.inbox, 1);
      bed.tool.ThreadButtonClick();
    }
    bed.Select(bed.inbox, 0);
    bed.tool.ThreadButtonClick();
    EXPECT_EQ(bed.Asked(), (Texts{"#65283"}));
    EXPECT_FALSE(bed.tool.Marked());
  }
  // A missing index, and a marked mail that is not in the folder's index.
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, ParentThenReply());
  bed.Select(bed.inbox, 1);
  bed.tool.ThreadButtonClick();
  // The index is removed after marking, so the connect is refused. The refusal text ends in a line
  // break, which Asked cuts off.
  fs::Remove(bed.PathOf(bed.inbox, "idx"));
  bed.Select(bed.inbox, 0);
  bed.tool.ThreadButtonClick();
  ASSERT_EQ(bed.Asked(), (Texts{"#65309"}));
  EXPECT_EQ(bed.prompts.asked[0].text, "#65309\n");
  EXPECT_FALSE(bed.tool.Marked());
}

TEST(ThreadCorrection, AnIndexEntryWithoutAUsableOffsetIsRefused) {
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, ParentThenReply());
  const std::string before = bed.FileOf(bed.inbox, "mbx");
  std::string index = bed.FileOf(bed.inbox, "idx");
  // The line after the index's first line is taken as the reply's entry. Its text up to the first
  // \x02 separator, the offset field, becomes "12x".
  const size_t reply = index.find("\r\n") + 2;
  index.replace(reply, index.find('\x02', reply) - reply, "12x");  // a damaged offset field
  std::FILE* f = fs::Open(bed.PathOf(bed.inbox, "idx"), "wb");
  std::fwrite(index.data(), 1, index.size(), f);
  std::fclose(f);
  bed.Select(bed.inbox, 1);
  // Marking the reply already reads its offset, so this first click is refused and nothing is
  // marked.
  bed.tool.ThreadButtonClick();
  EXPECT_EQ(bed.Asked(), (Texts{"#65340"}));
  EXPECT_FALSE(bed.tool.Marked());
  EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before);
}

// The mark ends as soon as a mail in another folder is selected.
TEST(ThreadCorrection, AFolderChangeEndsTheMark) {
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, ParentThenReply());
  bed.WriteFolder(bed.sent, {Mail("<mine@x>", "Mine", kDay1)});
  bed.Select(bed.inbox, 1);
  bed.tool.ThreadButtonClick();
  ASSERT_TRUE(bed.tool.Marked());
  bed.Select(bed.sent, 0);
  EXPECT_FALSE(bed.tool.Marked());
}

TEST(ThreadCorrection, TheJumpToTheMarkedMail) {
  ThreadBed bed;
  bed.WriteFolder(bed.inbox, ParentThenReply());
  bed.Select(bed.inbox, 1);
  bed.tool.ThreadButtonClick();
  bed.Select(bed.inbox, 0);
  // The jump selects the marked reply at row 1 and records it in the history with ItemParam -1;
  // the mark stays for the connect.
  bed.tool.JumpTPopClick();
  EXPECT_EQ(bed.view.focusedRow(), 1);
  const History& h = bed.navigator.history();
  EXPECT_EQ(h.Slot(h.Position()).Subject, "Re: Plans");
  EXPECT_EQ(h.Slot(h.Position()).ItemParam, -1);
  EXPECT_TRUE(bed.tool.Marked());
}

TEST(ThreadCorrection, AReceivingHostBeforeOrAfterTheRewrite) {
  // With 1, the host is receiving at the first check, before any question. With 2, it is receiving
  // only at the check before the files are exchanged, after the confirmation has been answered.
  for (int startsAt : {1, 2}) {  // the receiving check at the start, or the one before the exchange
    ThreadBed bed;
    bed.WriteFolder(bed.inbox, ParentThenReply());
    const std::string before = bed.FileOf(bed.inbox, "mbx");
    bed.Select(bed.inbox, 1);
    bed.tool.ThreadButtonClick();
    bed.Select(bed.inbox, 0);
    bed.window.receivingAfter = startsAt;
    if (startsAt == 2) bed.prompts.AnswerBox(kIdYes);  // 65280
    bed.tool.ThreadButtonClick();
    EXPECT_EQ(bed.Asked().back(), "#65307");
    EXPECT_EQ(bed.prompts.asked.back().helpContext, 40);
    EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before) << startsAt;
    EXPECT_FALSE(bed.hook.receiveCancel);
    EXPECT_TRUE(bed.window.mdiEnabled);
    if (startsAt == 1) {
      EXPECT_TRUE(bed.tool.Marked()) << "refused before anything: the mark stands";
      EXPECT_FALSE(fs::Exists(bed.PathOf(bed.inbox, "rbk")));
      continue;
    }
    // When the refusal comes at the exchange, the mailbox is unchanged, but the mark has ended and
    // undo is enabled, holding the correction that is still waiting.
    EXPECT_FALSE(bed.tool.Marked());
    EXPECT_TRUE(bed.window.undoEnabled);
    bed.window.receiving = false;
    UndoLastRewrite(bed.context);  // puts the waiting correction into effect
    EXPECT_NE(bed.FileOf(bed.inbox, "mbx").find("In-Reply-To: <parent@x>"), std::string::npos);
  }
}

// The rewrite's files through a storage that fails or damages the new copy.
class BrokenStorage final : public MailboxStorage {
 public:
  // Three faults: every read open throws, every write fails, or one chunk of the new copy loses a
  // byte of its body.
  enum Fault { kThrowOnOpen, kFailWrite, kDropBodyByte };
  explicit BrokenStorage(Fault fault) : fault_(fault) {}
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    if (fault_ == kThrowOnOpen) throw std::runtime_error("cannot open " + path);
    return FileMailboxStorage().OpenRead(path, status);
  }
  // Every sink wraps the real file sink, so the rewrite still writes real files under the chosen
  // fault.
  std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) override {
    return std::make_unique<Sink>(FileMailboxStorage().Create(path, status), fault_);
  }

 private:
  class Sink final : public ByteSink {
   public:
    Sink(std::unique_ptr<ByteSink> inner, Fault fault) : inner_(std::move(inner)), fault_(fault) {}
    bool Write(const char* data, size_t n) override {
      if (fault_ == kFailWrite) return false;
      std::string bytes(data, n);
      const size_t body = bytes.find("Body text.");
      // Drops one character of "Body text." only once: in the first chunk that holds that text
      // somewhere past its start and lacks "Re: Plans", so the reply's own chunk is left whole and
      // the damage lands where the new copy should match the old bytes.
      if (!dropped_ && body != std::string::npos && body > 0 && bytes.find("Re: Plans") == std::string::npos) {
        bytes.erase(body, 1);
        dropped_ = true;
      }
      return inner_->Write(bytes.data(), bytes.size());
    }
    // Finish is passed through for every fault, so only the writes decide whether the copy
    // succeeds.
    bool Finish() override { return inner_->Finish(); }

   private:
    std::unique_ptr<ByteSink> inner_;
    Fault fault_;
    bool dropped_ = false;
  };
  Fault fault_;
};

// Whatever the fault, the connect ends with message 65281, and the mailbox and index keep their
// bytes. Undo stays off, the mark ends, receipt is not left cancelled and the MDI window is left
// enabled.
TEST(ThreadCorrection, AFailedOrDamagingRewriteChangesNothing) {
  for (auto fault : {BrokenStorage::kThrowOnOpen, BrokenStorage::kFailWrite, BrokenStorage::kDropBodyByte}) {
    ThreadBed bed;
    bed.WriteFolder(bed.inbox, ParentThenReply());
    const std::string before = bed.FileOf(bed.inbox, "mbx");
    const std::string index = bed.FileOf(bed.inbox, "idx");
    BrokenStorage storage(fault);
    // The editor's storage is swapped before any click, so every open and write of the rewrite
    // goes through it.
    bed.editor.SetStorage(&storage);
    bed.Select(bed.inbox, 1);
    bed.tool.ThreadButtonClick();
    bed.Select(bed.inbox, 0);
    bed.prompts.AnswerBox(kIdYes);
    bed.tool.ThreadButtonClick();
    EXPECT_EQ(bed.Asked().back(), "#65281") << fault;
    EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before) << fault;
    EXPECT_EQ(bed.FileOf(bed.inbox, "idx"), index) << fault;
    EXPECT_FALSE(bed.window.undoEnabled) << fault;
    EXPECT_FALSE(bed.tool.Marked());
    EXPECT_FALSE(bed.hook.receiveCancel);
    EXPECT_TRUE(bed.window.mdiEnabled);
  }
}

}  // namespace
}  // namespace retracer
