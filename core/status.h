// The outcome of a file or mailbox operation: what went wrong, in the program's own terms, and the error
// number the system gave (errno natively, GetLastError on Windows; 0 when the failure is not the system's).
#pragma once

#include <cstdint>
#include <string>

namespace retracer {

enum class StatusCode : uint8_t {
  kOk,
  // Files.
  kNotFound,      // no such file or folder
  kAccessDenied,  // read-only, locked by another program, or no permission
  kExists,        // the name to rename to is taken
  kDiskFull,
  kOpenFailed,    // a file could not be opened or created for another reason
  kIoError,       // a read, write or flush failed
  // Mailboxes and index files.
  kNoMailbox,      // the mailbox path is empty or names no file
  kNotAMessage,    // no message starts at the entry's offset
  kRefused,        // the change would touch other mail or could not be checked; nothing was written
  kIndexUnusable,  // the index file is missing, read-only or could not be copied
  kMailNotFound,   // no index entry matches
};

class Status {
 public:
  Status() = default;
  explicit Status(StatusCode code, int osError = 0) : code_(code), osError_(osError) {}

  static Status Ok() { return Status(); }
  // The status for the system's error number `osError` (errno natively, GetLastError on Windows).
  static Status FromOs(int osError, StatusCode otherwise = StatusCode::kIoError);
  // The status for the calling thread's last system error.
  static Status LastOsError(StatusCode otherwise = StatusCode::kIoError);

  bool ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  int osError() const { return osError_; }

  // One line for the log: the code's name and the system's number when there is one.
  std::string Describe() const;

  friend bool operator==(const Status&, const Status&) = default;

 private:
  StatusCode code_ = StatusCode::kOk;
  int osError_ = 0;
};

const char* StatusCodeName(StatusCode code);

}  // namespace retracer
