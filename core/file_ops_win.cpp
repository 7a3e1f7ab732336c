// File operations on Windows through the ANSI API.
#include <windows.h>

#include <io.h>

#include "core/file_ops.h"

namespace retracer {

// Sorts GetLastError codes into the program's codes. 0 means the system gave no error: the result
// is `otherwise` with no number.
Status Status::FromOs(int osError, StatusCode otherwise) {
  switch (static_cast<DWORD>(osError)) {
    case 0: return Status(otherwise);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return Status(StatusCode::kNotFound, osError);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return Status(StatusCode::kAccessDenied, osError);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return Status(StatusCode::kExists, osError);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Status(StatusCode::kDiskFull, osError);
    default: return Status(otherwise, osError);
  }
}

Status Status::LastOsError(StatusCode otherwise) { return FromOs(static_cast<int>(GetLastError()), otherwise); }

}  // namespace retracer

namespace retracer::fs {
namespace {

Status Result(bool succeeded, StatusCode otherwise = StatusCode::kIoError) {
  return succeeded ? Status::Ok() : Status::LastOsError(otherwise);
}

}  // namespace

// The ANSI calls take backslash paths directly, so the path is only copied.
std::string NativePath(std::string_view path) { return std::string(path); }

bool Exists(std::string_view path) {
  // A missing or inaccessible path gives INVALID_FILE_ATTRIBUTES and therefore false.
  return GetFileAttributesA(std::string(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(std::string_view path) {
  const DWORD a = GetFileAttributesA(std::string(path).c_str());
  // Anything that exists and is not a directory counts as a file.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsReadOnly(std::string_view path) {
  const DWORD a = GetFileAttributesA(std::string(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

std::FILE* Open(std::string_view path, const char* mode) { return std::fopen(std::string(path).c_str(), mode); }

std::FILE* Open(std::string_view path, const char* mode, Status& status) {
  // The C library keeps the system's error of the failed CreateFile.
  SetLastError(0);
  std::FILE* f = Open(path, mode);
  status = f ? Status::Ok() : Status::LastOsError(StatusCode::kOpenFailed);
  return f;
}

Status FlushToDisk(std::FILE* file) {
  // The C library's buffer must reach the system before FlushFileBuffers, or the buffered bytes
  // would not be on the disk.
  if (std::fflush(file) != 0) return Status::LastOsError();
  // The C runtime descriptor is turned into the system handle that FlushFileBuffers needs.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  // There is no system error to report here, so the status carries no number.
  if (h == INVALID_HANDLE_VALUE) return Status(StatusCode::kIoError);
  return Result(FlushFileBuffers(h) != 0);
}

Status MoveNoReplace(std::string_view from, std::string_view to) {
  // Without flags, MoveFileA fails when `to` exists, which gives kExists through FromOs.
  return Result(MoveFileA(std::string(from).c_str(), std::string(to).c_str()) != 0);
}

Status MoveReplace(std::string_view from, std::string_view to) {
  // A read-only target is never replaced: Windows refuses it, but not every system that runs Windows programs
  // does, and the attribute would be lost with the file.
  if (IsFile(to) && IsReadOnly(to)) return Status(StatusCode::kAccessDenied, ERROR_ACCESS_DENIED);
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk.
  return Result(MoveFileExA(std::string(from).c_str(), std::string(to).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
}

Status CopyReplace(std::string_view from, std::string_view to) {
  // FALSE lets CopyFileA overwrite an existing target.
  return Result(CopyFileA(std::string(from).c_str(), std::string(to).c_str(), FALSE) != 0);
}

Status Remove(std::string_view path) { return Result(DeleteFileA(std::string(path).c_str()) != 0); }

std::string TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  // GetTempPathA returns the length without the terminator, the needed size when the buffer is too
  // small, or 0 on failure. The last two cases fall back to C:\.
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  std::string out = n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string("C:\\");
  // The separator is added only when the path lacks one, so a trailing one is never doubled.
  if (out.back() != '\\') out += '\\';
  return out;
}

}  // namespace retracer::fs
