// A start of Retracer puts right an exchange of a mailbox and its backup that a crash cut short, in every
// folder of the host's data directory.
#include <gtest/gtest.h>

#include "tests/e2e/hostsim_client.h"
#include "tests/e2e/retracer_install.h"

namespace e2e {
namespace {

TEST(Recovery, AStartPutsBackAMailboxLeftUnderItsExchangeName) {
  HostSim host;  // writes the host's registry settings, HomeDir among them
  ASSERT_TRUE(host.ready());
  host.Request("window close");
  ASSERT_TRUE(host.process().WaitExit(10000));

  // Projects: the crash came after the mailbox had been renamed away (the backup holds the new text).
  const std::string projects = host.File("User0\\Projects");
  const std::string projectsMail = ReadFileBytes(projects + ".mbx");
  ASSERT_FALSE(projectsMail.empty());
  ASSERT_TRUE(MoveFileA((projects + ".mbx").c_str(), (projects + ".tmpmbx").c_str()));
  WriteFileBytes(projects + ".rbk", "the rewritten copy");
  // Trash: the crash came after the backup had become the mailbox; the old text waits to become the backup.
  const std::string trash = host.File("User0\\Trash");
  const std::string trashMail = ReadFileBytes(trash + ".mbx");
  WriteFileBytes(trash + ".tmpmbx", "the text before the change");
  // Inbox of another account: all three names taken; nothing can be decided, nothing is touched, and the
  // user learns which file holds the mail the host no longer shows.
  const std::string other = host.File("User3\\InBox");
  WriteFileBytes(other + ".tmpmbx", "a");
  WriteFileBytes(other + ".rbk", "b");
  const std::string otherMail = ReadFileBytes(other + ".mbx");

  Installation inst;
  Process retracer = inst.Start();
  HWND box = WaitForMessageBox(retracer.id());
  ASSERT_NE(box, nullptr);
  EXPECT_NE(MessageBoxText(box).find("User3\\InBox.tmpmbx"), std::string::npos) << MessageBoxText(box);
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  ASSERT_NE(MainFormOf(retracer), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return FileExists(projects + ".mbx"); }));
  EXPECT_EQ(ReadFileBytes(projects + ".mbx"), projectsMail);
  EXPECT_FALSE(FileExists(projects + ".tmpmbx"));
  EXPECT_EQ(ReadFileBytes(projects + ".rbk"), "the rewritten copy");
  EXPECT_EQ(ReadFileBytes(trash + ".mbx"), trashMail);
  EXPECT_EQ(ReadFileBytes(trash + ".rbk"), "the text before the change");
  EXPECT_FALSE(FileExists(trash + ".tmpmbx"));
  EXPECT_EQ(ReadFileBytes(other + ".mbx"), otherMail);
  EXPECT_EQ(ReadFileBytes(other + ".tmpmbx"), "a");
  EXPECT_EQ(ReadFileBytes(other + ".rbk"), "b");
}

}  // namespace
}  // namespace e2e
