// The date correction and the property command run against the host's files and a host in memory: what is
// written to the mailbox (and nothing else), the commands the host gets, the history, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/file_ops.h"
#include "mailbox/data_folders.h"
#include "mailbox/host_edit.h"
#include "resources/resource_ids.h"
#include "tests/support/tool_bed.h"
#include "tools/date_correction.h"
#include "tools/mail_property.h"
#include "tools/property_editing.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

using testing::BedMail;
using testing::Mail;
using testing::ToolBed;

constexpr char kOldDate[] = "Date: Thu, 15 Mar 2001 12:30:45 +0900\r\n";
constexpr char kNewDate[] = "Fri, 16 Mar 2001 08:00:00 +0900";

std::vector<BedMail> Folder() {
  return {Mail("<a@x>", "First", 1000000000, kOldDate),
          Mail("<b@x>", "Second", 1000003600, std::string(kOldDate) + "X-Priority: 2\r\nX-Becky-Color: 4\r\n"
                                                                      "X-Becky-Reply: 1\r\nX-Becky-Resent: 1\r\n"),
          Mail("", "Third", 1000007200, "Date: Sat, 17 Mar 2001 09:00:00 +0900\r\n")};
}

// The mailbox as it should be: `before` with one text replaced at its first place after `from`.
std::string Replaced(std::string before, size_t from, const std::string& old, const std::string& now) {
  const size_t at = before.find(old, from);
  EXPECT_NE(at, std::string::npos) << old;
  if (at != std::string::npos) before.replace(at, old.size(), now);
  return before;
}

size_t OffsetOfMail(const std::string& mailbox, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) at = mailbox.find("From: ", i == 0 ? 0 : at + 1);
  return at;
}

class DateCorrection : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.WriteFolder(bed.inbox, Folder());
    bed.Select(bed.inbox, 1);
    before = bed.FileOf(bed.inbox, "mbx");
    bed.window.commands.clear();
  }
  std::string Mailbox() { return bed.FileOf(bed.inbox, "mbx"); }

  ToolBed bed;
  std::string before;
};

TEST_F(DateCorrection, WritesTheTypedDateAndNothingElse) {
  bed.window.failForeground = true;  // the run must leave the foreground alone: a call would end it early
  bed.prompts.AnswerInput(std::string(" ") + kNewDate);
  bed.prompts.AnswerBox(kIdNo);  // keep the change
  DateRepairTPopClick(bed.context);

  const size_t second = OffsetOfMail(before, 1);
  EXPECT_EQ(Mailbox(), Replaced(before, second, kOldDate, std::string("Date: ") + kNewDate + "\r\n"));
  EXPECT_EQ(bed.FileOf(bed.inbox, "rbk"), before);
  EXPECT_EQ(bed.window.commands, (std::vector<int>{kHostCmdPreEdit, kHostCmdRebuildIndex, kHostCmdReorganize}));
  EXPECT_EQ(bed.prompts.inputStarts, std::vector<std::string>{bed.ListDateOf(1000003600)});
  ASSERT_EQ(bed.prompts.asked.back().text, "#65295");
  EXPECT_EQ(bed.prompts.asked.back().helpContext, 47);
  EXPECT_TRUE(bed.window.undoEnabled);
  // The same mail is current in the history, once, and the host is free again.
  const History& h = bed.navigator.history();
  EXPECT_EQ(h.Position(), 0);
  EXPECT_EQ(h.Slot(0).Subject, "Second");
  EXPECT_FALSE(bed.hook.receiveCancel);
  EXPECT_TRUE(bed.window.mdiEnabled);
  EXPECT_EQ(bed.window.calls.back(), "Focus");

  // Undo from the menu puts the mailbox back byte for byte.
  UndoLastRewrite(bed.context);
  EXPECT_EQ(Mailbox(), before);
  EXPECT_FALSE(bed.window.undoEnabled);
}

TEST_F(DateCorrection, CancelOrTheSameDateSendsTheHostNothing) {
  const std::optional<std::string> cancel, unchanged = bed.ListDateOf(1000003600);
  for (const std::optional<std::string>& answer : {cancel, unchanged}) {
    bed.prompts.AnswerInput(answer);
    DateRepairTPopClick(bed.context);
    EXPECT_TRUE(bed.window.commands.empty());
    EXPECT_EQ(Mailbox(), before);
    EXPECT_FALSE(bed.hook.receiveCancel);
    EXPECT_TRUE(bed.window.mdiEnabled);
  }
  // No mail shown: nothing is asked and the host is never held off.
  bed.view.dateLabel = "Sent Date: ";
  const size_t asked = bed.prompts.asked.size();
  bed.window.calls.clear();
  DateRepairTPopClick(bed.context);
  EditPropTPopClick(bed.context);
  EXPECT_EQ(bed.prompts.asked.size(), asked);
  EXPECT_TRUE(bed.window.calls.empty());
  EXPECT_FALSE(bed.hook.receiveCancel);
}

TEST_F(DateCorrection, ADateReadersRefuseIsQuestionedBeforeAnythingIsWritten) {
  bed.prompts.texts[IDS_DATE_NOT_ACCEPTED] = "[%s] %s %s";
  bed.prompts.texts[IDS_DATE_READ_AS] = "read as %s";
  bed.prompts.texts[IDS_DATE_PROBLEM_WEEKDAY] = "weekday";
  // A wrong weekday: the user goes back to the box, which starts from what was typed; then a date the
  // readers cannot read at all is written as typed on Yes.
  bed.prompts.AnswerInput(std::string("Mon, 15 Mar 2001 12:30:45 +0900"));
  bed.prompts.AnswerBox(kIdNo);
  bed.prompts.AnswerInput(std::string("2001/03/16 8:00"));
  bed.prompts.AnswerBox(kIdYes);
  bed.prompts.AnswerBox(kIdNo);  // keep the change
  DateRepairTPopClick(bed.context);

  ASSERT_EQ(bed.prompts.inputStarts.size(), 2u);
  EXPECT_EQ(bed.prompts.inputStarts[1], "Mon, 15 Mar 2001 12:30:45 +0900");
  EXPECT_EQ(bed.prompts.asked[1].text,
            "[Mon, 15 Mar 2001 12:30:45 +0900] weekday read as Thu, 15 Mar 2001 12:30:45 +0900");
  EXPECT_EQ(bed.prompts.asked[1].flags, kMbYesNoCancel | kMbIconWarning | kMbDefButton2);
  EXPECT_EQ(bed.prompts.asked[3].text, "[2001/03/16 8:00] #" + std::to_string(IDS_DATE_PROBLEM_NOT_A_DATE) + " #" +
                                           std::to_string(IDS_DATE_UNREADABLE));
  EXPECT_EQ(Mailbox(), Replaced(before, OffsetOfMail(before, 1), kOldDate, "Date:2001/03/16 8:00\r\n"));

  // Cancel on the question ends the run without a command; a line break is refused outright.
  bed.window.commands.clear();
  const std::string now = Mailbox();
  bed.prompts.AnswerInput(std::string("yesterday"));
  bed.prompts.AnswerBox(kIdCancel);
  DateRepairTPopClick(bed.context);
  bed.prompts.AnswerInput(std::string("Fri, 16 Mar 2001 08:00:00 +0900\r\nBcc: all@example.com"));
  bed.prompts.AnswerInput(std::nullopt);
  DateRepairTPopClick(bed.context);
  EXPECT_EQ(bed.prompts.asked[bed.prompts.asked.size() - 2].text, "#" + std::to_string(IDS_DATE_PROBLEM_LINE_BREAK));
  EXPECT_EQ(bed.prompts.inputStarts.back(), bed.ListDateOf(1000003600));
  EXPECT_TRUE(bed.window.commands.empty());
  EXPECT_EQ(Mailbox(), now);
  EXPECT_TRUE(bed.prompts.AllAnswered());
}

TEST_F(DateCorrection, ReceivingHostAbandonAndNoQuestion) {
  // Receiving before the input box: the tool's message, nothing asked.
  bed.window.receiving = true;
  DateRepairTPopClick(bed.context);
  ASSERT_EQ(bed.prompts.asked.size(), 1u);
  EXPECT_EQ(bed.prompts.asked[0].text, "#65291");
  EXPECT_EQ(bed.prompts.asked[0].helpContext, 40);
  EXPECT_TRUE(bed.window.commands.empty());

  // Receiving just before the exchange: the new text waits in the backup, the mailbox is unchanged.
  bed.window.receiving = false;
  bed.window.receivingAfter = 3;
  bed.prompts.AnswerInput(std::string(kNewDate));
  DateRepairTPopClick(bed.context);
  EXPECT_EQ(bed.prompts.asked.back().text, "#65291");
  EXPECT_EQ(Mailbox(), before);
  EXPECT_TRUE(bed.window.undoEnabled);
  EXPECT_FALSE(bed.hook.receiveCancel);

  // Abandoned at the question: the mailbox is as it was.
  bed.window.receiving = false;
  bed.prompts.AnswerInput(std::string(kNewDate));
  bed.prompts.AnswerBox(kIdYes);
  DateRepairTPopClick(bed.context);
  EXPECT_EQ(Mailbox(), before);
  EXPECT_FALSE(bed.window.undoEnabled);

  // The mail is selected again as it was, and is the current history entry with its old list key.
  EXPECT_EQ(bed.navigator.jumpState().FLastMailIndex, 1);
  EXPECT_EQ(bed.view.focusedMail()->subject, "Second");
  const History& h = bed.navigator.history();
  EXPECT_EQ(h.Slot(h.Position()).ListKey, bed.ListDateOf(1000003600) + "@" + bed.view.focusedMail()->size);

  // Without the question the change stays.
  bed.settings.UseThreadNoDialog = true;
  bed.prompts.AnswerInput(std::string(kNewDate));
  DateRepairTPopClick(bed.context);
  EXPECT_NE(Mailbox(), before);
  EXPECT_TRUE(bed.prompts.AllAnswered());
}

TEST_F(DateCorrection, TheEditedMailIsSelectedAgainWhereTheRebuiltListShowsIt) {
  // The list is sorted so that the rebuilt list shows the mails in another order.
  bed.window.onCommand = [this](int command) {
    if (command != kHostCmdRebuildIndex) return;
    bed.RebuildIndex(bed.inbox);
    std::reverse(bed.view.RowsOf(bed.inbox).begin(), bed.view.RowsOf(bed.inbox).end());
  };
  bed.Select(bed.inbox, 0);  // "First"
  bed.prompts.AnswerInput(std::string(kNewDate));
  bed.prompts.AnswerBox(kIdNo);
  DateRepairTPopClick(bed.context);
  EXPECT_EQ(bed.view.focusedMail()->subject, "First");
  const History& h = bed.navigator.history();
  EXPECT_EQ(h.Slot(h.Position()).Subject, "First");
  EXPECT_EQ(bed.navigator.jumpState().FLastMailIndex, 2);
}

TEST_F(DateCorrection, IndexProblemsAreReported) {
  ASSERT_TRUE(fs::Remove(bed.PathOf(bed.inbox, "idx")));
  bed.prompts.AnswerInput(std::string(kNewDate));
  DateRepairTPopClick(bed.context);
  EXPECT_EQ(bed.prompts.asked.back().text, "#65309\r\n");
  EXPECT_EQ(bed.prompts.asked.back().helpContext, 42);
  EXPECT_EQ(Mailbox(), before);
  EXPECT_FALSE(bed.hook.receiveCancel);
}

class PropertyEditing : public DateCorrection {};

TEST_F(PropertyEditing, StartsFromTheIndexAndWritesTheFourFields) {
  bed.window.failForeground = true;
  bed.prompts.AnswerDialog<PropertyDialogModel>([](PropertyDialogModel& m) {
    EXPECT_EQ(m.PriorityIndex, 1);  // "High Priority"
    EXPECT_EQ(m.Color, 4u);
    EXPECT_TRUE(m.Reply);
    EXPECT_TRUE(m.Resent);
    EXPECT_FALSE(m.FabricateEnabled);
    m.PriorityIndex = 4;
    m.Color = 0;  // black: no colour label
    m.Reply = false;
    return kIdOk;
  });
  bed.prompts.AnswerBox(kIdNo);
  EditPropTPopClick(bed.context);

  const std::string old = "X-Priority: 2\r\nX-Becky-Color: 4\r\nX-Becky-Reply: 1\r\nX-Becky-Resent: 1\r\n";
  EXPECT_EQ(Mailbox(), Replaced(before, OffsetOfMail(before, 1), old, "X-Priority:5\r\nX-Becky-Resent:1\r\n"));
  EXPECT_EQ(bed.window.commands, (std::vector<int>{kHostCmdPreEdit, kHostCmdRebuildIndex}));
  EXPECT_EQ(bed.prompts.asked.back().text, "#65265");
  // The rebuilt index has the new values.
  EXPECT_NE(bed.FileOf(bed.inbox, "idx").find("\x02" "5\x02" "10\r\n"), std::string::npos);
  EXPECT_EQ(bed.window.calls.back(), "Focus");

  UndoLastRewrite(bed.context);
  EXPECT_EQ(Mailbox(), before);
}

TEST_F(PropertyEditing, AMadeUpMessageIdOnlyWhenChecked) {
  bed.Select(bed.inbox, 2);  // "Third" has no Message-Id
  bed.random.values = {0x3F0A, 0x3F0B};
  for (const bool check : {false, true}) {
    bed.prompts.AnswerDialog<PropertyDialogModel>([check](PropertyDialogModel& m) {
      EXPECT_TRUE(m.FabricateEnabled);
      m.Fabricate = check;
      return kIdOk;
    });
    bed.prompts.AnswerBox(kIdNo);
    EditPropTPopClick(bed.context);
  }
  const std::string mailbox = Mailbox();
  const size_t third = OffsetOfMail(mailbox, 2);
  const size_t id = mailbox.find("Message-Id: ", third);
  ASSERT_NE(id, std::string::npos);
  // The index's date of the mail, the second random number, and for the sender the index holds
  // ("Sender", no address) an address a Message-Id can hold.
  EXPECT_EQ(mailbox.substr(id, mailbox.find("\r\n", id) - id),
            "Message-Id: <200109090346403F0B.mail@retracer.invalid>");
  EXPECT_EQ(mailbox.find("Message-Id: ", id + 1), std::string::npos);
}

TEST_F(PropertyEditing, CancelAndReceivingChangeNothing) {
  bed.prompts.AnswerDialog<PropertyDialogModel>([](PropertyDialogModel&) { return kIdCancel; });
  EditPropTPopClick(bed.context);
  EXPECT_EQ(bed.window.commands, std::vector<int>{kHostCmdPreEdit});
  EXPECT_EQ(Mailbox(), before);

  // The host starts receiving while the dialog is up.
  bed.window.receivingAfter = 2;
  bed.prompts.AnswerDialog<PropertyDialogModel>([](PropertyDialogModel& m) {
    m.PriorityIndex = 0;
    return kIdOk;
  });
  EditPropTPopClick(bed.context);
  EXPECT_EQ(bed.prompts.asked.back().text, "#65288");
  EXPECT_EQ(Mailbox(), before);
  EXPECT_FALSE(bed.hook.receiveCancel);
  EXPECT_TRUE(bed.window.mdiEnabled);
  EXPECT_TRUE(bed.prompts.AllAnswered());
}

}  // namespace
}  // namespace retracer
