// Folder paths of the host's tree mapped to its data files through the host's registry settings.
#include "mailbox/data_folders.h"

#include "core/code_page.h"
#include "core/file_ops.h"
#include "core/host_labels.h"
#include "core/text.h"
#include "mailbox/exchange.h"
#include "mailbox/file_stamp.h"

namespace retracer {
namespace {

// Positions of backslashes are taken on character boundaries: a double-byte character may end in 0x5C.
size_t FirstBackslash(std::string_view s) { return SystemCodePage().Find(s, "\\"); }

// Keeps the last of the forward matches, so each one is found on a character boundary; npos when
// there is none.
size_t LastBackslash(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t p = FirstBackslash(s); p != std::string_view::npos; p = SystemCodePage().Find(s, "\\", p + 1))
    last = p;
  return last;
}

std::string UsersKey(int n) { return std::string(kHostUsersKey) + "\\" + std::to_string(n); }

// Replaces a leading standard label of the host's Japanese tree by its directory name.
bool ReplaceLeadingLabel(std::string& rest, std::string_view label, std::string_view directory) {
  // Only a leading label is swapped, and what follows it stays, separator included: label then
  // "\Sub" becomes "InBox\Sub".
  if (!BeginsWith(rest, label)) return false;
  rest = std::string(directory) + rest.substr(label.size());
  return true;
}

}  // namespace

// Slots are tried in order and the first match wins, against the last component of Account, or
// against User@POP when Account is empty. MailDirNo, when set, overrides the slot number: slot 2
// with Account "x\Work" and no MailDirNo gives 2 for "Work".
int AccountDirNumber(const Registry& registry, std::string_view label) {
  for (int n = 0; n < kHostAccountSlots; ++n) {
    const std::string key = UsersKey(n);
    std::string account = registry.ReadString(key, "Account").value_or("");
    const size_t slash = LastBackslash(account);
    if (slash != std::string::npos) account.erase(0, slash + 1);
    const int64_t dirNo = registry.ReadInteger(key, "MailDirNo").value_or(-1);
    const int candidate = dirNo == -1 ? n : static_cast<int>(dirNo);
    if (label == account) return candidate;
    if (account.empty()) {
      const std::string user = registry.ReadString(key, "User").value_or("");
      const std::string pop = registry.ReadString(key, "POP").value_or("");
      if (label == user + "@" + pop) return candidate;
    }
  }
  return -1;
}

// "D:\Data" becomes "D:\Data\"; an unset value gives "\".
std::string HostHomeDirectory(const Registry& registry) {
  std::string home = registry.ReadString(kHostSettingsKey, "HomeDir").value_or("");
  // A trail byte 0x5C is not a separator, so the ending is judged on character boundaries.
  if (home.empty() || LastBackslash(home) != home.size() - 1) home += '\\';
  return home;
}

// The first byte is dropped, and the first component picks the account directory. Example: with
// home "D:\H\", folder "\Work\Sub", Work on 2 and ext "mbx", the result is "D:\H\User2\Sub.mbx".
std::string MailboxPathOf(const Registry& registry, std::string_view folderPath, std::string_view ext,
                          const std::function<void()>& rebuildIndex) {
  const std::string home = HostHomeDirectory(registry);
  std::string rest(folderPath.empty() ? std::string_view() : folderPath.substr(1));
  const size_t sep = FirstBackslash(rest);
  const std::string root = sep == std::string::npos ? std::string() : rest.substr(0, sep);
  std::string path = home + "User" + std::to_string(AccountDirNumber(registry, root)) + "\\";
  if (sep != std::string::npos) rest.erase(0, sep + 1);

  ReplaceLeadingLabel(rest, kJaInbox, "InBox");
  ReplaceLeadingLabel(rest, kJaOutbox, "OutBox");
  ReplaceLeadingLabel(rest, kJaTrash, "Trash");
  // The three subfolders are mapped only directly below the outbox, as the host names their directories.
  const auto isOutboxChild = [&](std::string_view label) { return rest == "OutBox\\" + std::string(label); };
  bool rebuild = false;
  if (isOutboxChild(kJaDraft)) {
    rest = "OutBox\\Draft";
    rebuild = true;
  } else if (isOutboxChild(kJaSent)) {
    rest = "OutBox\\Sent";
  } else if (isOutboxChild(kJaReminder)) {
    rest = "OutBox\\Reminder";
  } else if (SystemCodePage().Lower(rest) == "outbox") {
    rebuild = true;
  }
  // The callback runs before the path is returned, and only when one was given.
  if (rebuild && rebuildIndex) rebuildIndex();

  path += rest;
  path += '.';
  path += ext;
  return path;
}

std::string MailboxFilePath(const Registry& registry, std::string_view folderPath, std::string_view ext,
                            const std::function<void()>& rebuildIndex) {
  const std::string path = MailboxPathOf(registry, folderPath, ext, rebuildIndex);
  // Recovery comes first, so a mailbox left under the exchange name is back in place before its
  // existence is checked.
  if (EqualsIgnoreAsciiCase(ext, "mbx")) RecoverMailboxExchange(path);
  if (!fs::IsFile(path) || fs::IsReadOnly(path)) return std::string();
  return path;
}

std::vector<std::string> AccountDirectories(const Registry& registry) {
  std::vector<std::string> out;
  const std::string home = HostHomeDirectory(registry);
  // HomeDir is unset, or is only a backslash.
  if (home == "\\") return out;
  for (const DirectoryEntry& e : ListDirectory(home)) {
    // Only directories whose first four bytes match "user" in any ASCII case pass, such as "User3"
    // or "USER".
    if (!e.directory || e.name.size() < 4 || !EqualsIgnoreAsciiCase(std::string_view(e.name).substr(0, 4), "user"))
      continue;
    out.push_back(home + e.name + "\\");
  }
  return out;
}

}  // namespace retracer
