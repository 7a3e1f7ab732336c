// The clean-up of the repair tools' backups: which files go, in which order, and what stays, over a tree of
// the host's data folders in memory; under Wine also over real folders with real attributes.
#include "preferences/backup_cleanup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mailbox/data_folders.h"
#include "tests/support/fake_registry.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace retracer {
namespace {

using testing::FakeRegistry;

// Folders and files in memory, by path. A folder's path ends in a backslash. Listing and deleting follow the
// system's rules: a read-only file or a folder is not deleted by a file deletion.
class FakeFiles final : public BackupFileSystem {
 public:
  enum Kind { kFile, kFolder, kLink };
  struct Node {
    Kind kind = kFile;
    bool hidden = false, readOnly = false;
  };
  // "C:\\Home\\User0\\InBox.rbk"; a trailing backslash makes a folder. The parents are made too.
  void Add(const std::string& path, bool hidden = false, bool readOnly = false, Kind kind = kFile) {
    const bool folder = path.back() == '\\';
    for (size_t at = path.find('\\'); at != std::string::npos && at + 1 < path.size(); at = path.find('\\', at + 1))
      nodes_.try_emplace(path.substr(0, at + 1), Node{kFolder});
    nodes_[path] = Node{folder ? kFolder : kind, hidden, readOnly};
  }
  std::vector<DirectoryEntry> List(std::string_view folder) override {
    listed.emplace_back(folder);
    std::vector<DirectoryEntry> out;
    for (const auto& [path, node] : nodes_) {
      if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
      std::string name = path.substr(folder.size());
      if (name.back() == '\\') name.pop_back();
      if (name.find('\\') != std::string::npos) continue;
      out.push_back({name, node.kind == kFolder, node.kind == kFile, node.hidden});
    }
    return out;
  }
  bool Delete(std::string_view path) override {
    const auto it = nodes_.find(std::string(path));
    if (it == nodes_.end() || it->second.kind != kFile || it->second.readOnly) return false;
    nodes_.erase(it);
    return true;
  }
  bool Has(const std::string& path) const { return nodes_.count(path) != 0; }
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& [path, node] : nodes_)
      if (path.back() != '\\') out.insert(path);
    return out;
  }
  std::vector<std::string> listed;

 private:
  std::map<std::string, Node> nodes_;
};

constexpr char kHome[] = "C:\\Home\\";

class BackupCleanup : public ::testing::Test {
 protected:
  BackupCleanup() { registry_.SetString(kHostSettingsKey, "HomeDir", "C:\\Home"); }
  void Run() {
    DeleteBackupFiles(registry_, files_, [&](const std::string& line) { log_.push_back(line); });
  }
  FakeRegistry registry_;
  FakeFiles files_;
  std::vector<std::string> log_;
};

TEST_F(BackupCleanup, DeletesTheBackupsOfEveryAccountExceptInAttachFoldersAndHiddenFolders) {
  const std::string h = kHome;
  const std::set<std::string> gone = {
      h + "User0\\InBox.rbk",            // beside its mailbox
      h + "User0\\Direct.rbk",           // directly in the account folder
      h + "User0\\OutBox\\Sent\\Sent.RBK",  // any letter case of the extension
      h + "user12\\Trash.rbk",           // the account folders match in any letter case
      h + "User0\\Hidden.rbk",           // a hidden file in a visited folder
  };
  const std::set<std::string> kept = {
      h + "User0\\InBox.mbx",
      h + "User0\\InBox\\attach\\a.rbk",        // an "attach" folder
      h + "User0\\InBox\\Attach\\deep\\b.rbk",  // and below one, in any letter case
      h + "User0\\ATTACH\\c.rbk",
      h + "User0\\Secret\\d.rbk",               // a hidden folder is not entered
      h + "User0\\Locked.rbk",                  // read-only: the deletion fails and the walk goes on
      h + "User0\\Long.rbkx",                   // only the exact extension
      h + "User0\\rbk",
      h + "User0\\Swap.rbk",                    // an exchange cut short: the recovery needs it
      h + "User0\\Swap.tmpmbx",
      h + "Other\\e.rbk",                       // not an account folder
      h + "f.rbk",                              // not in an account folder
      h + "UserHidden\\g.rbk",                  // a hidden account folder
  };
  for (const std::string& f : gone) files_.Add(f, f.find("Hidden.rbk") != std::string::npos);
  for (const std::string& f : kept) files_.Add(f, false, f.find("Locked") != std::string::npos);
  files_.Add(h + "User0\\Secret\\", true);
  files_.Add(h + "UserHidden\\", true);
  files_.Add(h + "User0\\Folder.rbk\\");                           // a folder named like a backup
  files_.Add(h + "User0\\Outside", false, false, FakeFiles::kLink);  // a link out of the data folders
  Run();
  std::set<std::string> left = kept;
  left.insert(h + "User0\\Outside");
  EXPECT_EQ(files_.Files(), left);
  EXPECT_TRUE(files_.Has(h + "User0\\Folder.rbk\\"));
  for (const std::string& listed : files_.listed) {
    EXPECT_EQ(listed.find("ttach"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Secret"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("UserHidden"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Outside"), std::string::npos) << listed;
  }
}

TEST_F(BackupCleanup, SubFoldersComeBeforeTheFoldersOwnFilesAndEachDeletionIsTraced) {
  const std::string h = kHome;
  files_.Add(h + "User0\\a.rbk");
  files_.Add(h + "User0\\Box\\b.rbk");
  files_.Add(h + "User0\\Box\\Sub\\c.rbk");
  files_.Add(h + "User0\\Locked.rbk", false, true);
  Run();
  EXPECT_EQ(log_, (std::vector<std::string>{"*** " + h + "User0\\Box\\Sub\\c.rbk", "*** " + h + "User0\\Box\\b.rbk",
                                            "*** " + h + "User0\\Locked.rbk", "*** " + h + "User0\\a.rbk"}));
}

TEST_F(BackupCleanup, WithoutTheHostsDataFolderNothingIsSearched) {
  files_.Add("\\User0\\a.rbk");
  for (const char* home : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    registry_.Clear();
    if (home) registry_.SetString(kHostSettingsKey, "HomeDir", home);
    Run();
    EXPECT_TRUE(files_.listed.empty());
    EXPECT_TRUE(files_.Has("\\User0\\a.rbk"));
  }
}

#ifdef _WIN32
// The system's own listing and deletion: the attributes as Windows keeps them.
TEST(BackupCleanupOnDisk, HiddenFoldersReadOnlyAndHiddenFilesAsTheSystemGivesThem) {
  retracer::testing::TempFolder temp;
  const std::string account = temp.MakeDir("User1");
  temp.MakeDir("User1\\InBox\\Attach");
  const std::string hidden = temp.MakeDir("User1\\Hidden");
  const auto write = [](const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("x", f);
    std::fclose(f);
  };
  for (const char* name : {"User1\\a.rbk", "User1\\InBox\\b.rbk", "User1\\InBox\\Attach\\c.rbk",
                           "User1\\Hidden\\d.rbk", "User1\\e.rbk", "User1\\f.rbk", "User1\\g.rbkx"})
    write(temp / name);
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((temp / "User1\\e.rbk").c_str(), FILE_ATTRIBUTE_HIDDEN);
  retracer::testing::SetReadOnly(temp / "User1\\f.rbk", true);
  FakeRegistry registry;
  registry.SetString(kHostSettingsKey, "HomeDir", temp.path());
  const auto files = MakeSystemBackupFileSystem();
  DeleteBackupFiles(registry, *files, nullptr);
  const auto exists = [&](const char* name) { return GetFileAttributesA((temp / name).c_str()) != INVALID_FILE_ATTRIBUTES; };
  EXPECT_FALSE(exists("User1\\a.rbk"));
  EXPECT_FALSE(exists("User1\\InBox\\b.rbk"));
  EXPECT_FALSE(exists("User1\\e.rbk"));
  EXPECT_TRUE(exists("User1\\InBox\\Attach\\c.rbk"));
  EXPECT_TRUE(exists("User1\\Hidden\\d.rbk"));
  EXPECT_TRUE(exists("User1\\f.rbk"));
  EXPECT_TRUE(exists("User1\\g.rbkx"));
  (void)account;
}
#endif

}  // namespace
}  // namespace retracer
