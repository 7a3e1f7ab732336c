// Small Windows helpers of the stand-in: an owner for kernel handles, whole-file reads and writes that never
// leave a file open, and code-page conversion.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace hostsim {

// Owns one kernel handle (a file, a mapping); INVALID_HANDLE_VALUE and null both mean none.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : h_(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  ~OwnedHandle() { reset(); }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (*this) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// The whole file, or nothing when it cannot be opened or read. The file is open only during the call, and
// shared for reading, writing and deleting, so that other programs can rename it meanwhile.
std::optional<std::string> ReadWholeFile(const std::string& path, DWORD* error = nullptr);
// Replaces the file's contents; false (with the file possibly shortened) when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& bytes, DWORD* error = nullptr);
// Writes a sibling file and renames it over `path`, so that a failure leaves the old file whole.
bool ReplaceFileSafely(const std::string& path, const std::string& bytes, DWORD* error = nullptr);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Text from one code page to another (through UTF-16); unknown characters become '?'. Empty when a code
// page is not available.
std::optional<std::string> ConvertCodePage(const std::string& bytes, UINT from, UINT to);
// A UTF-8 literal of this source in the given code page (the Japanese texts become CP932 bytes).
std::string FromUtf8(const char* utf8, UINT codePage);

std::string Decimal(long long n);
std::string Hex(unsigned long long n);

}  // namespace hostsim
