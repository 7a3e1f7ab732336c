// The host's data folders: accounts from the registry and folder paths mapped to index and mailbox files.
#include <gtest/gtest.h>

#include "core/code_page.h"
#include "core/host_labels.h"
#include "mailbox/data_folders.h"
#include "tests/support/scoped_code_page.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::FakeRegistry;
using testing::TempFolder;
using testing::WriteFileBytes;

const std::string kSoft = "\x83\x5c\x83\x74\x83\x67";  // ソフト: its first trail byte is a backslash

std::string Users(int n) { return std::string(kHostUsersKey) + "\\" + std::to_string(n); }

class DataFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    reg.SetString(Users(0), "Account", "Mail\\Main");
    reg.SetDword(Users(0), "MailDirNo", 3);
    reg.SetString(Users(1), "Account", "");
    reg.SetString(Users(1), "User", "bob");
    reg.SetString(Users(1), "POP", "pop.example.com");
    reg.SetString(Users(2), "Account", "Work");
    reg.SetString(Users(2), "MailDirNo", "7");  // decimal text counts as the number
    reg.SetString(Users(3), "Account", "Work");
    reg.SetString(Users(4), "Account", "C:\\Accounts\\" + kSoft);
    reg.SetDword(Users(5), "MailDirNo", -1);
    reg.SetString(Users(5), "Account", "Explicit");
    reg.SetString(Users(19), "Account", "Last");
    reg.SetString(Users(20), "Account", "Beyond");
  }
  testing::ScopedCodePage codePage{AnsiCodePage::Cp932()};
  FakeRegistry reg;
};

TEST_F(DataFolders, AccountsAreMatchedByNameOrUserAtServer) {
  const struct {
    std::string label;
    int expected;
  } cases[] = {
      {"Main", 3},                 // the part after the last backslash; MailDirNo as a DWORD
      {"bob@pop.example.com", 1},  // empty name: user + "@" + server; no MailDirNo: the entry's number
      {"Work", 7},                 // the first of two equal names; MailDirNo as text
      {kSoft, 4},                  // the backslash inside ソ is no separator
      {"Explicit", 5},             // MailDirNo -1 means the entry's number
      {"Last", 19},
      {"Beyond", -1},  // only entries 0 to 19 exist
      {"main", -1},    // case-sensitive
      {"Mail\\Main", -1},
      {"Unknown", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(AccountDirNumber(reg, c.label), c.expected) << c.label;
}

TEST_F(DataFolders, FolderPathsMapToFilesBelowTheAccountDirectory) {
  TempFolder tmp;
  std::string home = tmp.path();
  home.pop_back();  // the registry value may lack the final backslash
  reg.SetString(kHostSettingsKey, "HomeDir", home);
  const std::string ja = "\\Main\\";
  const std::string inbox = kJaInbox, outbox = kJaOutbox;
  const struct {
    std::string folder;
    const char* ext;
    std::string file;  // below HomeDir; empty: no such file
    int rebuilds;
  } cases[] = {
      {ja + inbox, "mbx", "User3\\InBox.mbx", 0},
      {ja + inbox + "\\Lists", "idx", "User3\\InBox\\Lists.idx", 0},
      {ja + inbox + "2", "idx", "User3\\InBox2.idx", 0},  // a label that only begins with the inbox's
      {ja + kJaTrash, "mbx", "User3\\Trash.mbx", 0},
      {ja + outbox, "idx", "User3\\OutBox.idx", 1},
      {ja + outbox + "\\" + kJaDraft, "idx", "User3\\OutBox\\Draft.idx", 1},
      {ja + outbox + "\\" + kJaSent, "mbx", "User3\\OutBox\\Sent.mbx", 0},
      {ja + outbox + "\\" + kJaReminder, "idx", "User3\\OutBox\\Reminder.idx", 0},
      // Deeper below the drafts folder nothing more is renamed.
      {ja + outbox + "\\" + kJaDraft + "\\Old", "idx", "User3\\OutBox\\" + std::string(kJaDraft) + "\\Old.idx", 0},
      // A drafts label below any other folder names that folder's own file.
      {ja + "Travel\\" + kJaDraft, "idx", "User3\\Travel\\" + std::string(kJaDraft) + ".idx", 0},
      {ja + kSoft, "idx", "User3\\" + kSoft + ".idx", 0},
      // An English host's labels pass unchanged; its outbox is rebuilt too.
      {"\\bob@pop.example.com\\Outbox", "idx", "User1\\Outbox.idx", 1},
      {"\\bob@pop.example.com\\Outbox\\Sent", "mbx", "User1\\Outbox\\Sent.mbx", 0},
      {"\\Main", "mbx", "", 0},  // the top-level item itself
      {ja + "NoSuchFolder", "mbx", "", 0},
      {"\\Unknown\\" + inbox, "mbx", "", 0},  // no account: User-1
      {ja + inbox, "idx", "", 0},             // read-only
  };
  for (const auto& c : cases) {
    if (c.file.empty()) continue;
    const size_t slash = c.file.rfind('\\');
    tmp.MakeDir(c.file.substr(0, slash));
    WriteFileBytes(tmp.path() + c.file, "x");
  }
  tmp.MakeDir("User3");
  WriteFileBytes(tmp.path() + "User3\\Main.mbx", "x");
  WriteFileBytes(tmp.path() + "User3\\InBox.idx", "x");
  testing::SetReadOnly(tmp.path() + "User3\\InBox.idx", true);

  for (const auto& c : cases) {
    int rebuilds = 0;
    const std::string got = MailboxFilePath(reg, c.folder, c.ext, [&] { ++rebuilds; });
    EXPECT_EQ(got, c.file.empty() ? "" : tmp.path() + c.file) << c.folder << "." << c.ext;
    EXPECT_EQ(rebuilds, c.rebuilds) << c.folder;
  }
}

TEST_F(DataFolders, TheRegistryIsReadAnewOnEveryCall) {
  reg.SetString(kHostSettingsKey, "HomeDir", "C:\\MailData\\");
  EXPECT_EQ(MailboxPathOf(reg, "\\Main\\Box", "idx", {}), "C:\\MailData\\User3\\Box.idx");
  reg.SetString(kHostSettingsKey, "HomeDir", "D:\\Mail");
  reg.SetDword(Users(0), "MailDirNo", 9);
  EXPECT_EQ(MailboxPathOf(reg, "\\Main\\Box", "idx", {}), "D:\\Mail\\User9\\Box.idx");
  // A home directory ending in a double-byte character whose trail byte is 0x5C still gets its separator.
  reg.SetString(kHostSettingsKey, "HomeDir", "D:\\" + kSoft);
  EXPECT_EQ(MailboxPathOf(reg, "\\Main\\Box", "idx", {}), "D:\\" + kSoft + "\\User9\\Box.idx");
  reg.Clear();
  EXPECT_EQ(MailboxPathOf(reg, "\\Main\\Box", "idx", {}), "\\User-1\\Box.idx");
  EXPECT_EQ(MailboxFilePath(reg, "\\Main\\Box", "idx", {}), "");
}

}  // namespace
}  // namespace retracer
