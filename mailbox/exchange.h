// The exchange of a folder's mailbox and its backup (".rbk"), which puts a rewrite into effect and undoes
// it, and the recovery of an exchange that a crash interrupted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/registry.h"

namespace retracer {

inline constexpr char kBackupExtension[] = ".rbk";
inline constexpr char kExchangeExtension[] = ".tmpmbx";  // held only between two renames

// Exchanges the mailbox and its backup by three renames: mailbox to ".tmpmbx", backup to mailbox,
// ".tmpmbx" to backup. Refuses before the first rename when the mailbox or the backup is missing or the
// ".tmpmbx" name is taken, and puts the mailbox back when the second rename fails, so the folder never
// ends up without its mailbox. True when the mailbox now holds the other text (should only the last rename
// fail, the old text waits under ".tmpmbx" until RecoverMailboxExchange gives it the backup name).
// `afterRename` is called with 1, 2 and 3 after each rename (a test stops the process there).
bool SwapMailboxBackup(const std::string& MbxPath, const std::function<void(int)>& afterRename = {});

enum class Recovery {
  kNothing,    // no ".tmpmbx" file
  kRestored,   // the mailbox was missing: the ".tmpmbx" file is the mailbox again
  kCompleted,  // the backup was missing: the ".tmpmbx" file became the backup
  kLeftAlone,  // mailbox, backup and ".tmpmbx" all exist: none is touched
  kFailed,     // the rename did not succeed
};

// Puts right an exchange of this mailbox that stopped between its renames.
Recovery RecoverMailboxExchange(const std::string& mbxPath);

struct RecoveredExchange {
  std::string mbxPath;
  Recovery result;
};

// RecoverMailboxExchange for every ".tmpmbx" file below the host's account directories (the program runs
// this at its start). Returns what it found.
std::vector<RecoveredExchange> RecoverDataFolders(const Registry& registry);

}  // namespace retracer
