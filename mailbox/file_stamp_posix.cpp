// File stamps and directory listings on POSIX systems, for the native build and its tests.
#include <dirent.h>
#include <sys/stat.h>

#include "core/file_ops.h"
#include "mailbox/file_stamp.h"

namespace retracer {
// stat follows links; anything but a regular file gives a stamp with exists false. writeTime is in
// nanoseconds: 2 s and 5 ns give 2000000005.
FileStamp StampOf(std::string_view path) {
  struct stat st;
  if (stat(fs::NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::vector<DirectoryEntry> ListDirectory(std::string_view directory) {
  std::vector<DirectoryEntry> out;
  std::string dir = fs::NativePath(directory);
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat does not follow links, so a link is neither a directory nor a file; a failed lstat
    // sets both false.
    const bool known = lstat((dir + name).c_str(), &st) == 0;
    out.push_back({name, known && S_ISDIR(st.st_mode), known && S_ISREG(st.st_mode), false});
  }
  closedir(d);
  return out;
}

}  // namespace retracer
