// The mailbox/backup exchange by renames and its recovery after a crash.
#include "mailbox/exchange.h"

#include "core/file_ops.h"
#include "core/text.h"
#include "mailbox/data_folders.h"
#include "mailbox/file_stamp.h"

namespace retracer {
namespace {

// Account directories are shallow; the bound only guards against a damaged file system.
constexpr int kMaxWalkDepth = 32;

void WalkForExchanges(const std::string& dir, int depth, std::vector<RecoveredExchange>& out) {
  if (depth > kMaxWalkDepth) return;
  const std::string_view ext = kExchangeExtension;
  for (const DirectoryEntry& e : ListDirectory(dir)) {
    const std::string path = dir + e.name;
    if (e.directory) {
      WalkForExchanges(path + "\\", depth + 1, out);
      continue;
    }
    if (e.name.size() <= ext.size() ||
        !EqualsIgnoreAsciiCase(std::string_view(e.name).substr(e.name.size() - ext.size()), ext))
      continue;
    const std::string mbx = fs::ChangeExtension(path, ".mbx");
    out.push_back({mbx, RecoverMailboxExchange(mbx)});
  }
}

}  // namespace

bool SwapMailboxBackup(const std::string& MbxPath, const std::function<void(int)>& afterRename) {
  const auto step = [&](int n) {
    if (afterRename) afterRename(n);
  };
  if (MbxPath.empty() || !fs::IsFile(MbxPath)) return false;
  const std::string tmp = fs::ChangeExtension(MbxPath, kExchangeExtension);
  const std::string rbk = fs::ChangeExtension(MbxPath, kBackupExtension);
  // Without a backup the second rename would fail and leave the folder without a mailbox; with the
  // ".tmpmbx" name taken the first would fail and an earlier leftover would be mistaken for ours.
  if (!fs::IsFile(rbk) || fs::Exists(tmp)) return false;

  if (!fs::MoveNoReplace(MbxPath, tmp)) return false;
  step(1);
  if (!fs::MoveNoReplace(rbk, MbxPath)) {
    fs::MoveNoReplace(tmp, MbxPath);  // should this fail too, the recovery puts it back later
    return false;
  }
  step(2);
  fs::MoveNoReplace(tmp, rbk);
  step(3);
  return true;
}

Recovery RecoverMailboxExchange(const std::string& mbxPath) {
  if (mbxPath.empty()) return Recovery::kNothing;
  const std::string tmp = fs::ChangeExtension(mbxPath, kExchangeExtension);
  if (!fs::IsFile(tmp)) return Recovery::kNothing;
  const std::string rbk = fs::ChangeExtension(mbxPath, kBackupExtension);
  if (!fs::Exists(mbxPath)) {
    // Stopped after the first rename: the ".tmpmbx" file is the untouched mailbox.
    return fs::MoveNoReplace(tmp, mbxPath) ? Recovery::kRestored : Recovery::kFailed;
  }
  if (!fs::Exists(rbk)) {
    // Stopped after the second rename: the new text is in place, the old one gets its backup name.
    return fs::MoveNoReplace(tmp, rbk) ? Recovery::kCompleted : Recovery::kFailed;
  }
  return Recovery::kLeftAlone;
}

std::vector<RecoveredExchange> RecoverDataFolders(const Registry& registry) {
  std::vector<RecoveredExchange> out;
  for (const std::string& dir : AccountDirectories(registry)) WalkForExchanges(dir, 0, out);
  return out;
}

}  // namespace retracer
