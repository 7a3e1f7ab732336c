// The walk that deletes the repair tools' backups below the host's account folders.
#include "preferences/backup_cleanup.h"

#include <set>

#include "core/file_ops.h"
#include "core/registry.h"
#include "core/text.h"
#include "mailbox/data_folders.h"
#include "mailbox/exchange.h"

namespace retracer {
namespace {

// Strictly longer than the suffix, so a name that is only the extension itself does not match; the
// case of ASCII letters is ignored.
bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && EqualsIgnoreAsciiCase(s.substr(s.size() - suffix.size()), suffix);
}

// Everything before the last dot, e.g. "a.b.rbk" gives "a.b"; a name with no dot is kept whole, as
// rfind gives npos and substr then takes it all.
std::string StemOf(std::string_view name) { return std::string(name.substr(0, name.rfind('.'))); }

// A failed removal comes back as false, which the walk ignores.
class SystemBackupFileSystem final : public BackupFileSystem {
 public:
  std::vector<DirectoryEntry> List(std::string_view folder) override { return ListDirectory(folder); }
  bool Delete(std::string_view path) override { return fs::Remove(path).ok(); }
};

}  // namespace

std::unique_ptr<BackupFileSystem> MakeSystemBackupFileSystem() { return std::make_unique<SystemBackupFileSystem>(); }

// `entries` is listed once and serves the descent and both passes over this folder's files;
// sub-folders are cleaned before the folder's own backups.
void DeleteBackupFilesIn(BackupFileSystem& files, const std::string& folder, const BackupLog& log) {
  const std::vector<DirectoryEntry> entries = files.List(folder);
  for (const DirectoryEntry& e : entries) {
    // Hidden folders and any folder named "attach" (any case) are never entered, so nothing below
    // them is touched.
    if (!e.directory || e.hidden || LowerAscii(e.name) == "attach") continue;
    DeleteBackupFilesIn(files, folder + e.name + "\\", log);
  }
  // An exchange cut short keeps the old mailbox under ".tmpmbx" until the recovery gives it the backup's name.
  std::set<std::string> exchanging;
  // Lowercased stems of the exchange files, so "Inbox" with the exchange extension keeps "inbox"
  // with the backup extension.
  for (const DirectoryEntry& e : entries)
    if (EndsWithIgnoreCase(e.name, kExchangeExtension)) exchanging.insert(LowerAscii(StemOf(e.name)));
  for (const DirectoryEntry& e : entries) {
    if (!e.file || !EndsWithIgnoreCase(e.name, kBackupExtension)) continue;
    if (exchanging.count(LowerAscii(StemOf(e.name)))) continue;
    const std::string path = folder + e.name;
    // An empty log function skips the trace; deletion goes ahead either way.
    if (log) log("*** " + path);
    files.Delete(path);
  }
}

void DeleteBackupFiles(const Registry& registry, BackupFileSystem& files, const BackupLog& log) {
  const std::string home = registry.ReadString(kHostSettingsKey, "HomeDir").value_or("");
  // HomeDir is only tested for being set; the folder walked comes from HostHomeDirectory.
  if (home.empty()) return;
  const std::string folder = HostHomeDirectory(registry);
  for (const DirectoryEntry& e : files.List(folder)) {
    // Only directories whose first four characters are "user" in any case, e.g. "User1" or
    // "USERS"; shorter names are skipped before substr is reached.
    if (!e.directory || e.hidden || e.name.size() < 4 || !EqualsIgnoreAsciiCase(std::string_view(e.name).substr(0, 4), "user"))
      continue;
    DeleteBackupFilesIn(files, folder + e.name + "\\", log);
  }
}

}  // namespace retracer
