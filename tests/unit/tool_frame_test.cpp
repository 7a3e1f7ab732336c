// The frame every command on the host's mail runs in: the host is never left held off, the selected mail is
// found in its folder's index, and a rewrite is put into effect, abandoned and undone on real files.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/file_ops.h"
#include "mailbox/rewrite.h"
#include "resources/resource_ids.h"
#include "tests/support/tool_bed.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

using testing::BedMail;
using testing::Mail;
using testing::ToolBed;

// Three mails with times 3600 apart; only the second names a parent, <z@x>, through In-Reply-To,
// so a lookup's ParentId can be checked.
std::vector<BedMail> ThreeMails() {
  return {Mail("<a@x>", "First", 1000000000), Mail("<b@x>", "Second", 1000003600, "In-Reply-To: <z@x>\r\n"),
          Mail("<c@x>", "Third", 1000007200)};
}

// Crosses the two ways a run can go wrong, a throw from the tool's body and a failing end step,
// and checks after each that the host is let go: receiveCancel cleared and the MDI window enabled
// again.
TEST(ToolRun, TheHostIsNeverLeftHeldOff) {
  enum Way { kNormal, kThrowInRun, kEndStepFails, kThrowAndEndStepFails };
  for (Way way : {kNormal, kThrowInRun, kEndStepFails, kThrowAndEndStepFails}) {
    ToolBed bed;
    // failForeground makes the end step fail, so in these cases the destructor still has to
    // release the host.
    bed.window.failForeground = way == kEndStepFails || way == kThrowAndEndStepFails;
    try {
      // Constructing the run is enough to hold the host off, as the two checks below show before
      // anything else happens.
      ToolRun run(bed.context);
      EXPECT_TRUE(bed.hook.receiveCancel);
      EXPECT_FALSE(bed.window.mdiEnabled);
      // A throw skips Finish, so only the ToolRun destructor is left to release the host.
      if (way == kThrowInRun || way == kThrowAndEndStepFails) throw std::runtime_error("rewrite failed");
      run.Finish();
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(bed.hook.receiveCancel) << way;
    EXPECT_TRUE(bed.window.mdiEnabled) << way;
    const bool focused = std::count(bed.window.calls.begin(), bed.window.calls.end(), "Focus") > 0;
    // Focus is taken only when Finish ran and its end step succeeded; a throw or a failed end step
    // leaves the focus alone.
    EXPECT_EQ(focused, way == kNormal) << way << ": only a normal end takes the focus";
  }
}

TEST(ToolRun, RefusesWhileTheHostReceives) {
  ToolBed bed;
  bed.window.receiving = true;
  ToolRun run(bed.context);
  // With the host receiving, the call shows the given text with an error icon and the given help
  // context, and returns true so the caller stops.
  EXPECT_TRUE(run.RefuseWhileReceiving(IDS_THREAD_RECEIVING, 40));
  ASSERT_EQ(bed.prompts.asked.size(), 1u);
  // The fake prompts render a text without a set string as '#' and its id number, so these checks
  // compare ids.
  EXPECT_EQ(bed.prompts.asked[0].text, "#65307");
  EXPECT_EQ(bed.prompts.asked[0].caption, "#65299");
  EXPECT_EQ(bed.prompts.asked[0].helpContext, 40);
  EXPECT_EQ(bed.prompts.asked[0].flags, kMbIconError);
}

TEST(SelectedMail, IsFoundInItsFolderIndex) {
  ToolBed bed;
  bed.WriteFolder(bed.inbox, ThreeMails());
  bed.Select(bed.inbox, 1);
  ToolRun run(bed.context);
  const std::optional<SelectedMail> mail = ReadSelectedMail(bed.context);
  ASSERT_TRUE(mail);
  // The doubled backslashes in the literal make the path \Main\Inbox.
  EXPECT_EQ(mail->folderPath, "\\Main\\Inbox");
  EXPECT_EQ(mail->headerSubject, "Second");
  EXPECT_EQ(mail->listDate, bed.ListDateOf(1000003600));

  // Without a wanted Message-Id, Target is the selected mail itself, with its ParentId taken from
  // its In-Reply-To header.
  MailLookup alone = LookUpMail(bed.context, mail->folderPath, *mail);
  EXPECT_EQ(alone.Target.MessageId, "<b@x>");
  EXPECT_EQ(alone.Target.ParentId, "<z@x>");
  EXPECT_EQ(alone.indexPath, bed.PathOf(bed.inbox, "idx"));

  // With a wanted Message-Id, Target is that mail and Current the selected one.
  MailLookup both = LookUpMail(bed.context, mail->folderPath, *mail, "<c@x>");
  EXPECT_EQ(both.Target.MessageId, "<c@x>");
  EXPECT_EQ(both.Current.MessageId, "<b@x>");
  // A lookup that found both mails reports nothing and returns false, so the caller goes on.
  EXPECT_FALSE(ReportLookupFailure(bed.context, both));
  EXPECT_TRUE(bed.prompts.asked.empty());
}

TEST(SelectedMail, NoFocusedRowIsNoMail) {
  ToolBed bed;
  bed.WriteFolder(bed.inbox, ThreeMails());
  bed.Select(bed.inbox, -1);
  EXPECT_FALSE(ReadSelectedMail(bed.context));
}

TEST(SelectedMail, LookupFailuresAreReported) {
  ToolBed bed;
  bed.WriteFolder(bed.inbox, ThreeMails());
  bed.Select(bed.inbox, 0);
  const SelectedMail mail = *ReadSelectedMail(bed.context);

  // An unknown wanted Message-Id fails the lookup; the report returns true and uses help context
  // 41.
  MailLookup unknown = LookUpMail(bed.context, mail.folderPath, mail, "<nobody@x>");
  EXPECT_TRUE(ReportLookupFailure(bed.context, unknown));

  fs::Remove(bed.PathOf(bed.inbox, "idx"));
  MailLookup missing = LookUpMail(bed.context, mail.folderPath, mail);
  // With the index file gone, the report uses help context 42, and the suffix passed in is
  // appended to the text.
  EXPECT_TRUE(ReportLookupFailure(bed.context, missing, "\r\n"));

  ASSERT_EQ(bed.prompts.asked.size(), 2u);
  EXPECT_EQ(bed.prompts.asked[0].text, "#65308");
  EXPECT_EQ(bed.prompts.asked[0].helpContext, 41);
  EXPECT_EQ(bed.prompts.asked[1].text, "#65309\r\n");  // the index path of a missing file is empty
  EXPECT_EQ(bed.prompts.asked[1].helpContext, 42);
}

TEST(ToolRun, ApplyAbandonAndUndoOnTheFiles) {
  ToolBed bed;
  bed.WriteFolder(bed.inbox, ThreeMails());
  bed.Select(bed.inbox, 2);
  const std::string before = bed.FileOf(bed.inbox, "mbx");
  const std::string mbx = bed.PathOf(bed.inbox, "mbx");
  {
    ToolRun run(bed.context);
    const SelectedMail mail = *ReadSelectedMail(bed.context);
    const MailLookup lookup = LookUpMail(bed.context, mail.folderPath, mail);
    // Rewrite only prepares the new text and returns 0 on success; the mailbox stays as it was
    // until Apply.
    ASSERT_EQ(run.Rewrite(mbx, lookup.Target, "<a@x>", rmThread), 0);
    EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before) << "the rewrite alone changes nothing";
    EXPECT_EQ(run.Apply(mbx, IDS_THREAD_RECEIVING, "MBX Replace"), ApplyResult::kExchanged);
    run.Finish();
  }
  const std::string after = bed.FileOf(bed.inbox, "mbx");
  EXPECT_NE(after.find("In-Reply-To: <a@x>\r\nReferences: <a@x>\r\n"), std::string::npos);
  EXPECT_EQ(bed.FileOf(bed.inbox, "rbk"), before);
  EXPECT_TRUE(bed.window.undoEnabled);
  EXPECT_EQ(bed.window.log, (std::vector<std::string>{"MBX Replace", "IDX Reconstruct"}));
  EXPECT_EQ(bed.view.RowsOf(bed.inbox).size(), 3u);

  // Undo exchanges the two files again: the mailbox gets its old text back and rbk now holds the
  // rewritten one.
  UndoLastRewrite(bed.context);
  EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before);
  EXPECT_EQ(bed.FileOf(bed.inbox, "rbk"), after);
  EXPECT_FALSE(bed.window.undoEnabled);
}

TEST(ToolRun, AReceivingHostLeavesTheNewTextWaitingForTheUndoItem) {
  ToolBed bed;
  bed.WriteFolder(bed.inbox, ThreeMails());
  bed.Select(bed.inbox, 0);
  const std::string before = bed.FileOf(bed.inbox, "mbx");
  const std::string mbx = bed.PathOf(bed.inbox, "mbx");
  {
    ToolRun run(bed.context);
    const SelectedMail mail = *ReadSelectedMail(bed.context);
    const MailLookup lookup = LookUpMail(bed.context, mail.folderPath, mail);
    ASSERT_EQ(run.Rewrite(mbx, lookup.Target, "<c@x>", rmThread), 0);
    bed.window.receiving = true;
    // Receiving starts between Rewrite and Apply, so Apply refuses the exchange and returns
    // kHostReceiving.
    EXPECT_EQ(run.Apply(mbx, IDS_THREAD_RECEIVING), ApplyResult::kHostReceiving);
  }
  EXPECT_EQ(bed.FileOf(bed.inbox, "mbx"), before);
  ASSERT_EQ(bed.prompts.asked.size(), 1u);
  EXPECT_EQ(bed.prompts.asked[0].text, "#65307");
  // The mailbox is untouched and the host is released, but undo stays enabled so that the prepared
  // text can still be put into effect.
  EXPECT_TRUE(bed.window.undoEnabled);
  EXPECT_FALSE(bed.hook.receiveCancel);

  bed.window.receiving = false;
  UndoLastRewrite(bed.context);  // puts the waiting change into effect
  EXPECT_NE(bed.FileOf(bed.inbox, "mbx").find("In-Reply-To: <c@x>"), std::string::npos);
  EXPECT_EQ(bed.FileOf(bed.inbox, "rbk"), before);
}

}  // namespace
}  // namespace retracer
