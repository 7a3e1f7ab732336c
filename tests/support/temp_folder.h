// A folder of its own below the system's temporary folder, removed with everything in it at the end; the one
// the unit tests, the end-to-end tests and the benchmarks use.
#pragma once

#include <string>

namespace retracer::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending in a backslash.
  const std::string& path() const { return path_; }
  // A file or folder name inside it.
  std::string operator/(const std::string& name) const { return path_ + name; }
  // Creates the folders of `relative` (backslash-separated) below this one; returns the full path with a
  // trailing backslash.
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

bool MakeDirectory(const std::string& path);
// Sets or clears the read-only attribute (natively: the owner's write permission).
void SetReadOnly(const std::string& path, bool readOnly);
// Removes a folder with everything in it, read-only files too.
void RemoveTree(const std::string& path);

}  // namespace retracer::testing
