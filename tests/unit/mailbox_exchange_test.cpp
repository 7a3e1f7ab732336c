// The exchange of mailbox and backup, and its recovery after a stop between the renames.
#include <gtest/gtest.h>

#include "core/file_ops.h"
#include "mailbox/data_folders.h"
#include "mailbox/exchange.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::FakeRegistry;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

const std::string kOld = "From: a\r\n\r\nold text\r\n";
// The mailbox's two states differ by one header line, so a swapped pair is visible from the
// contents.
const std::string kNew = "From: a\r\nDate: new\r\n\r\nold text\r\n";

// Each test uses one mailbox's three names in a fresh temporary folder.
class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    mbx = tmp.path() + "InBox.mbx";
    rbk = tmp.path() + "InBox.rbk";
    tmpmbx = tmp.path() + "InBox.tmpmbx";
  }
  // Contents of the three names; nullopt for a missing file.
  std::vector<std::optional<std::string>> Files() const {
    return {ReadFileBytes(mbx), ReadFileBytes(rbk), ReadFileBytes(tmpmbx)};
  }

  TempFolder tmp;
  std::string mbx, rbk, tmpmbx;
};

TEST_F(Exchange, SwappingTwiceGivesBackBothFiles) {
  WriteFileBytes(mbx, kOld);
  WriteFileBytes(rbk, kNew);
  // A swap exchanges the contents of the mailbox and the backup and leaves no ".tmpmbx" behind.
  // Swapping twice restores both.
  ASSERT_TRUE(SwapMailboxBackup(mbx));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{kNew, kOld, std::nullopt}));
  ASSERT_TRUE(SwapMailboxBackup(mbx));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{kOld, kNew, std::nullopt}));
}

// Each refusal is checked before anything is renamed, so every file stays as it was.
TEST_F(Exchange, RefusesBeforeTheFirstRenameWhenItCouldNotFinish) {
  // No backup: the folder must not lose its mailbox to a half exchange.
  WriteFileBytes(mbx, kOld);
  EXPECT_FALSE(SwapMailboxBackup(mbx));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{kOld, std::nullopt, std::nullopt}));
  // The ".tmpmbx" name is taken.
  WriteFileBytes(rbk, kNew);
  WriteFileBytes(tmpmbx, "left over");
  EXPECT_FALSE(SwapMailboxBackup(mbx));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{kOld, kNew, "left over"}));
  // No mailbox.
  fs::Remove(mbx);
  fs::Remove(tmpmbx);
  EXPECT_FALSE(SwapMailboxBackup(mbx));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{std::nullopt, kNew, std::nullopt}));
  // An empty path is refused as well.
  EXPECT_FALSE(SwapMailboxBackup(""));
}

TEST_F(Exchange, AFailedSecondRenamePutsTheMailboxBack) {
  WriteFileBytes(mbx, kOld);
  WriteFileBytes(rbk, kNew);
  // The callback runs with the step number between the renames. If the backup is removed at step
  // 1, the swap fails and the mailbox is moved back under its own name.
  EXPECT_FALSE(SwapMailboxBackup(mbx, [&](int step) {
    if (step == 1) fs::Remove(rbk);  // the backup vanishes between the renames
  }));
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{kOld, std::nullopt, std::nullopt}));
}

struct Stopped {};

// A stop after any rename, followed by the recovery, leaves one of the two consistent states.
TEST_F(Exchange, RecoveryAfterAStopAtAnyStepLeavesAFolderWithItsMailbox) {
  // At each step the callback throws, and recovery runs on what is left. Stops at steps 1 and 2
  // are explained by the files left behind: after step 1 the mailbox sits under ".tmpmbx", and
  // after step 2 the backup has become the mailbox. Stop 1 is undone, stop 2 is finished, and
  // after stop 3 nothing is left to do.
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    WriteFileBytes(mbx, kOld);
    WriteFileBytes(rbk, kNew);
    EXPECT_THROW(SwapMailboxBackup(mbx,
                                   [&](int step) {
                                     if (step == stopAt) throw Stopped{};
                                   }),
                 Stopped);
    const Recovery expected[] = {Recovery::kRestored, Recovery::kCompleted, Recovery::kNothing};
    EXPECT_EQ(RecoverMailboxExchange(mbx), expected[stopAt - 1]) << stopAt;
    const auto files = Files();
    if (stopAt == 1) {
      EXPECT_EQ(files, (std::vector<std::optional<std::string>>{kOld, kNew, std::nullopt}));
    } else {
      EXPECT_EQ(files, (std::vector<std::optional<std::string>>{kNew, kOld, std::nullopt})) << stopAt;
    }
    // Both files are removed, so the next iteration starts from fresh contents.
    fs::Remove(mbx);
    fs::Remove(rbk);
  }
}

TEST_F(Exchange, RecoveryTouchesNothingItCannotExplain) {
  WriteFileBytes(mbx, "a");
  WriteFileBytes(rbk, "b");
  WriteFileBytes(tmpmbx, "c");
  // All three names present is a state that recovery does not explain, so nothing is renamed.
  // Without ".tmpmbx" there is nothing to recover.
  EXPECT_EQ(RecoverMailboxExchange(mbx), Recovery::kLeftAlone);
  EXPECT_EQ(Files(), (std::vector<std::optional<std::string>>{"a", "b", "c"}));
  fs::Remove(tmpmbx);
  EXPECT_EQ(RecoverMailboxExchange(mbx), Recovery::kNothing);
  EXPECT_EQ(RecoverMailboxExchange(""), Recovery::kNothing);
}

TEST_F(Exchange, TheStartWalksEveryAccountDirectory) {
  FakeRegistry reg;
  // The data directory is read from the host's settings key under "HomeDir".
  reg.SetString(kHostSettingsKey, "HomeDir", tmp.path());
  const std::string user0 = tmp.MakeDir("User0");
  const std::string deep = tmp.MakeDir("User3\\InBox\\Lists");
  const std::string other = tmp.MakeDir("Other");
  WriteFileBytes(user0 + "InBox.tmpmbx", kOld);  // stopped after the first rename
  WriteFileBytes(user0 + "InBox.rbk", kNew);
  WriteFileBytes(deep + "Sub.tmpmbx", kOld);  // stopped after the second
  WriteFileBytes(deep + "Sub.mbx", kNew);
  WriteFileBytes(other + "X.tmpmbx", "not the host's");

  // Exchanges stopped in User0 and in a nested folder under User3 are both recovered, and each
  // result names its ".mbx" path. The lone ".tmpmbx" in Other is not reported and stays as it was.
  const std::vector<RecoveredExchange> found = RecoverDataFolders(reg);
  ASSERT_EQ(found.size(), 2u);
  for (const RecoveredExchange& r : found) {
    if (r.mbxPath == user0 + "InBox.mbx") {
      EXPECT_EQ(r.result, Recovery::kRestored);
    } else {
      EXPECT_EQ(r.mbxPath, deep + "Sub.mbx");
      EXPECT_EQ(r.result, Recovery::kCompleted);
    }
  }
  EXPECT_EQ(ReadFileBytes(user0 + "InBox.mbx"), kOld);
  EXPECT_EQ(ReadFileBytes(deep + "Sub.mbx"), kNew);
  EXPECT_EQ(ReadFileBytes(deep + "Sub.rbk"), kOld);
  EXPECT_EQ(ReadFileBytes(other + "X.tmpmbx"), "not the host's");
  // A registry without a data directory yields no results.
  EXPECT_TRUE(RecoverDataFolders(FakeRegistry()).empty());  // no data directory
}

TEST_F(Exchange, AToolFindsItsMailboxAgainAfterAStop) {
  FakeRegistry reg;
  reg.SetString(kHostSettingsKey, "HomeDir", tmp.path());
  // Account "Main" is listed under user entry 0, so "\\Main\\Box" resolves into User0.
  reg.SetString(std::string(kHostUsersKey) + "\\0", "Account", "Main");
  const std::string user0 = tmp.MakeDir("User0");
  WriteFileBytes(user0 + "Box.tmpmbx", kOld);
  EXPECT_EQ(MailboxFilePath(reg, "\\Main\\Box", "mbx", {}), user0 + "Box.mbx");
  // Resolving the path also recovers the stopped exchange, so the returned Box.mbx exists again
  // with its old contents.
  EXPECT_EQ(ReadFileBytes(user0 + "Box.mbx"), kOld);
}

}  // namespace
}  // namespace retracer
