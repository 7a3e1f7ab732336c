// The host's data folders: from a folder path of its tree to the folder's index or mailbox file, through
// the host's registry settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry.h"

namespace retracer {

inline constexpr char kHostSettingsKey[] = "Software\\Rimarts\\Rebecca\\Settings";
inline constexpr char kHostUsersKey[] = "Software\\Rimarts\\Rebecca\\Users";
inline constexpr int kHostAccountSlots = 20;
// The host's menu command that rebuilds the shown folder's index from its mailbox.
inline constexpr int kHostCmdRebuildIndex = 32884;

// The number of the account directory ("User" + number) of a top-level tree label; -1 when no account
// matches. The registry is read anew on every call.
int AccountDirNumber(const Registry& registry, std::string_view label);

// The host's data directory ("HomeDir"), ending in a backslash ("\" when it is not set).
std::string HostHomeDirectory(const Registry& registry);

// The path of a folder's file with extension `ext` ("idx" or "mbx"), whether it exists or not. For the
// outbox and its drafts folder `rebuildIndex` is called (the host is asked to rebuild that index first).
std::string MailboxPathOf(const Registry& registry, std::string_view folderPath, std::string_view ext,
                          const std::function<void()>& rebuildIndex);

// As MailboxPathOf, but empty when the file does not exist or is read-only. For "mbx" an exchange that a
// crash interrupted in that folder is first put right (RecoverMailboxExchange).
std::string MailboxFilePath(const Registry& registry, std::string_view folderPath, std::string_view ext,
                            const std::function<void()>& rebuildIndex);

// The account directories below the data directory whose names begin with "User" (full paths, each ending
// in a backslash).
std::vector<std::string> AccountDirectories(const Registry& registry);

}  // namespace retracer
