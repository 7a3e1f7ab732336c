// File stamps and directory listings on POSIX systems, for the native build and its tests.
#include <dirent.h>
#include <sys/stat.h>

#include "core/code_page.h"
#include "mailbox/file_stamp.h"

namespace retracer {
namespace {

// Backslashes become slashes, except trail bytes of double-byte characters.
std::string Native(std::string_view path) {
  const AnsiCodePage& page = SystemCodePage();
  std::string out(path);
  for (size_t i = 0; i < out.size(); ++i) {
    if (page.IsLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

}  // namespace

FileStamp StampOf(std::string_view path) {
  struct stat st;
  if (stat(Native(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::vector<DirectoryEntry> ListDirectory(std::string_view directory) {
  std::vector<DirectoryEntry> out;
  std::string dir = Native(directory);
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool isDir = lstat((dir + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({name, isDir});
  }
  closedir(d);
  return out;
}

}  // namespace retracer
