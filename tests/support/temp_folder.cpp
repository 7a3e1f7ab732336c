// The tests' temporary folders.
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "core/code_page.h"
#include "core/file_ops.h"
#include "mailbox/file_stamp.h"

namespace retracer::testing {
namespace {

#ifndef _WIN32
// Turns backslashes into slashes for the POSIX calls, stepping over the byte after each lead byte
// of the current ANSI code page, so a double-byte character whose second byte equals a backslash
// stays intact.
std::string Native(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i) {
    if (SystemCodePage().IsLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    if (out[i] == '\\') out[i] = '/';
  }
  return out;
}
#endif

bool RemoveDirectory(const std::string& path) {
#ifdef _WIN32
  return _rmdir(path.c_str()) == 0;
#else
  return rmdir(Native(path).c_str()) == 0;
#endif
}

long ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

}  // namespace

bool MakeDirectory(const std::string& path) {
#ifdef _WIN32
  return _mkdir(path.c_str()) == 0;
#else
  // Mode 0700 gives only the owner access.
  return mkdir(Native(path).c_str(), 0700) == 0;
#endif
}

void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
  _chmod(path.c_str(), readOnly ? _S_IREAD : _S_IREAD | _S_IWRITE);
#else
  // 0400 leaves the owner read access only; 0600 gives write access back.
  chmod(Native(path).c_str(), readOnly ? 0400 : 0600);
#endif
}

void RemoveTree(const std::string& path) {
  std::string dir = path;
  // A separator is appended so entry names can be joined to the folder's path.
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  for (const DirectoryEntry& e : ListDirectory(dir)) {
    if (e.directory) {
      RemoveTree(dir + e.name);
    } else {
      // The read-only attribute is cleared first so protected files are removed too.
      SetReadOnly(dir + e.name, false);
      fs::Remove(dir + e.name);
    }
  }
  // The folder goes last, once its entries are gone; a failure is not reported.
  RemoveDirectory(path);
}

TempFolder::TempFolder() {
  // The counter is shared by all instances in the process and is atomic, so folders made at the
  // same moment still get different names.
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // The process id keeps programs that run side by side apart; the clock, runs of one program id.
  for (int attempt = 0;; ++attempt) {
    // For process 1234 and a first attempt this gives "retracer-test-1234-<clock>-0\"; each retry
    // draws a new counter value, so it tries a new name.
    path_ = fs::TempDirectory() + "retracer-test-" + std::to_string(ProcessId()) + "-" +
            std::to_string(now % 1000000007) + "-" + std::to_string(counter++) + "\\";
    if (MakeDirectory(path_)) break;
    // After 101 failed attempts the constructor throws.
    if (attempt == 100) throw std::runtime_error("cannot create " + path_);
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::MakeDir(const std::string& relative) const {
  std::string full = path_;
  size_t start = 0;
  while (start < relative.size()) {
    // Separators are found through the code page, so a trail byte that equals a backslash does not
    // split a name.
    size_t end = SystemCodePage().Find(relative, "\\", start);
    if (end == std::string::npos) end = relative.size();
    full += relative.substr(start, end - start) + "\\";
    // Failures are ignored, so folders that already exist are fine; "a\b" creates "a\" and then
    // "a\b\".
    MakeDirectory(full);
    start = end + 1;
  }
  return full;
}

}  // namespace retracer::testing
