// Status names for the log.
#include "core/status.h"

namespace retracer {

// Each enumerator returns inside the switch. The return after it covers a value outside the enum.
const char* StatusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::kOk: return "ok";
    case StatusCode::kNotFound: return "not found";
    case StatusCode::kAccessDenied: return "access denied";
    case StatusCode::kExists: return "name taken";
    case StatusCode::kDiskFull: return "disk full";
    case StatusCode::kOpenFailed: return "open failed";
    case StatusCode::kIoError: return "I/O error";
    case StatusCode::kNoMailbox: return "no mailbox";
    case StatusCode::kNotAMessage: return "not a message";
    case StatusCode::kRefused: return "refused";
    case StatusCode::kIndexUnusable: return "index unusable";
    case StatusCode::kMailNotFound: return "mail not found";
  }
  return "unknown";
}

// For example, Status(kNotFound, 2) gives "not found (system error 2)". A zero number is left out.
std::string Status::Describe() const {
  std::string out = StatusCodeName(code_);
  if (osError_ != 0) out += " (system error " + std::to_string(osError_) + ")";
  return out;
}

}  // namespace retracer
