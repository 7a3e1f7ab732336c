// File stamps and directory listings through the ANSI API.
#include <windows.h>

#include "mailbox/file_stamp.h"
#include "win/handle.h"

namespace retracer {
namespace {

// Find handles signal failure with INVALID_HANDLE_VALUE, not null, and are closed with FindClose.
struct FindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
using FindHandle = win::UniqueHandle<FindHandleTraits>;

}  // namespace

// The path goes to the ANSI call as it stands; a directory gives a stamp with exists false, and
// writeTime is FILETIME's count of 100-nanosecond intervals.
FileStamp StampOf(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(std::string(path).c_str(), GetFileExInfoStandard, &data)) return {};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {};
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const int64_t time = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                            data.ftLastWriteTime.dwLowDateTime);
  return {true, size, time};
}

std::vector<DirectoryEntry> ListDirectory(std::string_view directory) {
  std::vector<DirectoryEntry> out;
  std::string pattern(directory);
  // "C:\D" becomes "C:\D\*"; a path that already ends in a separator gets only the "*".
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA data;
  // FindFirstFileA already fills in the first entry, hence the do-while; the handle is closed when
  // find leaves scope.
  const FindHandle find(FindFirstFileA(pattern.c_str(), &data));
  if (!find) return out;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    // Junctions and links are not followed: a loop of them would never end.
    const bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const DWORD a = data.dwFileAttributes;
    // Any entry that is neither a directory nor a reparse point counts as a file.
    const bool isFile = !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    out.push_back({name, isDir, isFile, (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
  } while (FindNextFileA(find.get(), &data));
  // A failing FindNextFileA ends the list, whether the directory is exhausted or an error
  // occurred.
  return out;
}

}  // namespace retracer
