// What the exchange and its recovery need from the file system beyond core/file_ops.h: a file's size and
// last write time, and the entries of a directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace retracer {

// Renames keep both parts, so the stamp follows a file from name to name.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t writeTime = 0;  // in the system's own units

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(std::string_view path);

struct DirectoryEntry {
  std::string name;
  bool directory = false;  // a real directory (links and junctions are not followed)
  bool file = false;       // a plain file (not a link)
  bool hidden = false;     // the hidden or the system attribute (never set natively)
};

// The entries of a directory without "." and ".."; empty when it cannot be read.
std::vector<DirectoryEntry> ListDirectory(std::string_view directory);

}  // namespace retracer
