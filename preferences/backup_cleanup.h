// The clean-up of the backups the repair tools leave beside the host's mailboxes (".rbk"): on demand from the
// preferences and at the end of the Windows session. Only plain files with exactly that extension go, in the
// account folders below the host's data folder, never in an "attach" folder or below one, never in a hidden
// folder, never through a link or junction, and never the backup of an exchange a crash cut short (its
// ".tmpmbx" lies beside it: the recovery needs both).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/file_stamp.h"

namespace retracer {

class Registry;

// The folders the walk lists and the files it deletes. The program's goes to the file system; tests keep a
// tree in memory.
class BackupFileSystem {
 public:
  virtual ~BackupFileSystem() = default;
  // The entries of a folder (a path ending in a backslash), "." and ".." left out.
  virtual std::vector<DirectoryEntry> List(std::string_view folder) = 0;
  // False when the file stays (read-only, in use, gone).
  virtual bool Delete(std::string_view path) = 0;
};

std::unique_ptr<BackupFileSystem> MakeSystemBackupFileSystem();

// One line of the trace for each backup about to be deleted: "*** " and its path.
using BackupLog = std::function<void(const std::string& line)>;

// The walk below one folder (a path ending in a backslash): sub-folders first, then the folder's own backups.
// A deletion that fails is passed over.
void DeleteBackupFilesIn(BackupFileSystem& files, const std::string& folder, const BackupLog& log);

// The whole clean-up: every account folder ("user*") of the host's data folder ("HomeDir"). Nothing is walked
// when the host's data folder is not set.
void DeleteBackupFiles(const Registry& registry, BackupFileSystem& files, const BackupLog& log);

}  // namespace retracer
