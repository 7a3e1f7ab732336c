// Reference Jump against a host in memory and real files: the parent in the hinted folder, in the mail's
// own folder, or in the first account's sent folder under either language's labels.
#include <gtest/gtest.h>

#include "core/file_ops.h"
#include "core/host_labels.h"
#include "resources/resource_ids.h"
#include "tests/support/tool_bed.h"
#include "tools/reference_jump.h"

namespace retracer {
namespace {

using testing::BedMail;
using testing::Mail;
using testing::ToolBed;

// kDay2 is kDay1 plus 86400, one day later, so a reply stamped kDay2 always comes after a parent
// stamped kDay1 or kDay1 + 60.
constexpr uint32_t kDay1 = 1000000000;
constexpr uint32_t kDay2 = 1000086400;

// The file holds two messages back to back. The offset picks where reading starts, and reading
// stops at the blank line that ends that message's header, so the first message's body line never
// counts. The second message shows the name matched regardless of case, with a space before the
// colon and the value trimmed, while a field whose name only begins with the wanted one is passed
// over. A missing file and an offset past the end both give an empty string.
TEST(ReadHeaderValue, OnlyTheHeaderOfTheMessageAtTheOffset) {
  ToolBed bed;
  const std::string first = "From: a\r\nSubject: one\r\n\r\nX-Becky-ReplyFolder: Body\r\n";
  const std::string second =
      "From: b\r\nX-Becky-ReplyFolderOld: Wrong\r\nx-becky-replyfolder :  Work\\Projects  \r\n\r\nbody\r\n";
  const std::string path = bed.PathOf(bed.inbox, "mbx");
  std::FILE* f = fs::Open(path, "wb");
  std::fputs((first + second).c_str(), f);
  std::fclose(f);
  EXPECT_EQ(ReadHeaderValue(path, 0, kReplyFolderField), "") << "a body line is no header";
  EXPECT_EQ(ReadHeaderValue(path, static_cast<int64_t>(first.size()), kReplyFolderField), "Work\\Projects");
  EXPECT_EQ(ReadHeaderValue(path, 0, "Subject"), "one");
  EXPECT_EQ(ReadHeaderValue(bed.PathOf(bed.sent, "mbx"), 0, "Subject"), "") << "no file";
  EXPECT_EQ(ReadHeaderValue(path, 100000, "Subject"), "") << "past the end";
}

// The tool is built from the bed's context after the base has set it up; Current reads the history
// slot at the present position, which is the place the last jump recorded.
struct ReferenceBed : ToolBed {
  explicit ReferenceBed(bool japanese = false) : ToolBed(japanese) {}
  ReferenceJump tool{context};
  const MailRef& Current() const { return navigator.history().Slot(navigator.history().Position()); }
};

// The reply names the folder Work in its X-Becky-ReplyFolder header, so the parent is looked for
// there. It is that folder's second mail, row 1, and the jump records its path under the root and
// a list key made of its list date, "@" and its size.
TEST(ReferenceJump, TheParentInTheFolderTheReplyNames) {
  ReferenceBed bed;
  const TreeItem work = bed.AddFolder(bed.root, "Work");
  bed.WriteFolder(work, {Mail("<other@x>", "Other", kDay1), Mail("<parent@x>", "Plans", kDay1 + 60)});
  bed.WriteFolder(bed.inbox, {Mail("<reply@x>", "Re: Plans", kDay2,
                                   "In-Reply-To: <parent@x>\r\nX-Becky-ReplyFolder: Work\r\n")});
  bed.Select(bed.inbox, 0);
  bed.tool.ReferencePopupClick();
  EXPECT_TRUE(bed.prompts.asked.empty());
  EXPECT_EQ(bed.view.selectedFolder(), work);
  EXPECT_EQ(bed.view.focusedRow(), 1);
  EXPECT_EQ(bed.Current().Folder, "\\Main\\Work");
  EXPECT_EQ(bed.Current().Subject, "Plans");
  EXPECT_EQ(bed.Current().ListKey, bed.ListDateOf(kDay1 + 60) + "@" + bed.view.focusedMail()->size);
  // Back returns to the reply.
  EXPECT_EQ(bed.navigator.history().Slot(bed.navigator.history().Position() - 1).Subject, "Re: Plans");
  // After the jump the host is left with receipt not cancelled and its MDI window enabled.
  EXPECT_FALSE(bed.hook.receiveCancel);
  EXPECT_TRUE(bed.window.mdiEnabled);
}

TEST(ReferenceJump, TheParentInTheOwnFolder) {
  ReferenceBed bed;
  bed.WriteFolder(bed.inbox, {Mail("<parent@x>", "Plans", kDay1), Mail("<reply@x>", "Re: Plans", kDay2,
                                                                         "References: <parent@x>\r\n")});
  bed.Select(bed.inbox, 1);
  bed.tool.ReferencePopupClick();
  EXPECT_TRUE(bed.prompts.asked.empty());
  EXPECT_EQ(bed.view.focusedRow(), 0);
}

TEST(ReferenceJump, AReplyToOnesOwnMailIsFoundInTheSentFolder) {
  // Both languages are run, since the sent folder's path is built from the labels of the language
  // the bed was made with.
  for (bool japanese : {false, true}) {
    ReferenceBed bed(japanese);
    // Two copies of the parent: the last one is taken.
    bed.WriteFolder(bed.sent, {Mail("<mine@x>", "Mine", kDay1), Mail("<z@x>", "Else", kDay1 + 30),
                               Mail("<mine@x>", "Mine again", kDay1 + 60)});
    bed.WriteFolder(bed.inbox, {Mail("<reply@x>", "Re: Mine", kDay2, "In-Reply-To: <mine@x>\r\n")});
    bed.Select(bed.inbox, 0);
    bed.tool.ReferencePopupClick();
    EXPECT_TRUE(bed.prompts.asked.empty()) << japanese;
    EXPECT_EQ(bed.view.selectedFolder(), bed.sent) << japanese;
    // Row 2 is the later of the two copies of <mine@x>; the copy at row 0 is passed over.
    EXPECT_EQ(bed.view.focusedRow(), 2) << japanese;
    const std::string sentPath =
        japanese ? std::string("\\Main\\") + kJaOutbox + "\\" + kJaSent : std::string("\\Main\\Outbox\\Sent");
    EXPECT_EQ(bed.Current().Folder, sentPath);
  }
}

// Each case is refused with exactly one message and leaves the history position where it was; the
// table gives the expected text and help context.
TEST(ReferenceJump, WhatIsRefused) {
  const struct {
    const char* what;
    std::vector<BedMail> inbox;
    bool receiving;
    bool removeIndex;
    std::string message;
    int helpContext;
  } cases[] = {
      {"no parent", {Mail("<a@x>", "Alone", kDay1)}, false, false, "#65290", 0},
      {"parent nowhere", {Mail("<a@x>", "Re: gone", kDay1, "In-Reply-To: <gone@x>\r\n")}, false, false, "#65289", 67},
      {"receiving", {Mail("<a@x>", "Alone", kDay1)}, true, false, "#65287", 0},
      {"no index", {Mail("<a@x>", "Alone", kDay1)}, false, true, "#65309\r\n", 42},
  };
  for (const auto& c : cases) {
    ReferenceBed bed;
    bed.WriteFolder(bed.inbox, c.inbox);
    bed.Select(bed.inbox, 0);
    // The idx file is deleted after the selection, so the mails are shown but the index the jump
    // reads is gone.
    if (c.removeIndex) fs::Remove(bed.PathOf(bed.inbox, "idx"));
    bed.window.receiving = c.receiving;
    const int position = bed.navigator.history().Position();
    bed.tool.ReferencePopupClick();
    ASSERT_EQ(bed.prompts.asked.size(), 1u) << c.what;
    EXPECT_EQ(bed.prompts.asked[0].text, c.message) << c.what;
    EXPECT_EQ(bed.prompts.asked[0].helpContext, c.helpContext) << c.what;
    EXPECT_EQ(bed.navigator.history().Position(), position) << c.what;
    EXPECT_FALSE(bed.hook.receiveCancel);
  }
}

}  // namespace
}  // namespace retracer
