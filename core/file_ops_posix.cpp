// File operations on POSIX systems, for the native build and its tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/code_page.h"
#include "core/file_ops.h"

namespace retracer {

// Sorts errno values into the program's codes. 0 means the failure set no errno: the result is
// then `otherwise` with no system number.
Status Status::FromOs(int osError, StatusCode otherwise) {
  switch (osError) {
    case 0: return Status(otherwise);
    case ENOENT:
    case ENOTDIR: return Status(StatusCode::kNotFound, osError);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return Status(StatusCode::kAccessDenied, osError);
    case EEXIST: return Status(StatusCode::kExists, osError);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Status(StatusCode::kDiskFull, osError);
    default: return Status(otherwise, osError);
  }
}

// errno is read when this is called, so it must come before any other call that can change errno.
Status Status::LastOsError(StatusCode otherwise) { return FromOs(errno, otherwise); }

}  // namespace retracer

namespace retracer::fs {
namespace {

Status Result(bool succeeded, StatusCode otherwise = StatusCode::kIoError) {
  return succeeded ? Status::Ok() : Status::LastOsError(otherwise);
}

}  // namespace

std::string NativePath(std::string_view path) {
  const AnsiCodePage& page = SystemCodePage();
  std::string out(path);
  // The byte after a lead byte is skipped, so a trail byte that equals '\\' inside a double-byte
  // character is kept as it is.
  for (size_t i = 0; i < out.size(); ++i) {
    if (page.IsLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

bool Exists(std::string_view path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0;
}

bool IsFile(std::string_view path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadOnly(std::string_view path) {
  struct stat st;
  // The owner's write permission stands for the read-only attribute.
  return stat(NativePath(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

std::FILE* Open(std::string_view path, const char* mode) { return std::fopen(NativePath(path).c_str(), mode); }

std::FILE* Open(std::string_view path, const char* mode, Status& status) {
  // errno is cleared first. If fopen fails without setting errno, FromOs sees 0 and gives plain
  // kOpenFailed.
  errno = 0;
  std::FILE* f = Open(path, mode);
  status = f ? Status::Ok() : Status::LastOsError(StatusCode::kOpenFailed);
  return f;
}

// fflush moves the stdio buffer to the kernel and fsync then asks for the data on the disk. The &&
// skips fsync when the flush has failed.
Status FlushToDisk(std::FILE* file) { return Result(std::fflush(file) == 0 && fsync(fileno(file)) == 0); }

Status MoveNoReplace(std::string_view from, std::string_view to) {
  const std::string f = NativePath(from), t = NativePath(to);
  // A hard link fails when the target exists; directories are not moved by the program.
  if (link(f.c_str(), t.c_str()) != 0) return Status::LastOsError();
  // When the source name cannot be removed, the new link is dropped so that only the original name
  // is left. The status is taken first because that unlink can change errno.
  if (unlink(f.c_str()) != 0) {
    const Status status = Status::LastOsError();
    unlink(t.c_str());
    return status;
  }
  return Status::Ok();
}

Status MoveReplace(std::string_view from, std::string_view to) {
  // Like Windows, a read-only target is not replaced.
  if (IsFile(to) && IsReadOnly(to)) return Status(StatusCode::kAccessDenied, EACCES);
  // rename replaces an existing target in one step.
  return Result(rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0);
}

Status CopyReplace(std::string_view from, std::string_view to) {
  Status status;
  // Open sets status on both outcomes, so the default-constructed value is only a placeholder.
  std::FILE* in = Open(from, "rb", status);
  if (!in) return status;
  std::FILE* out = Open(to, "wb", status);
  if (!out) {
    std::fclose(in);
    return status;
  }
  char buffer[65536];
  size_t n;
  // status is tested before each read, so the loop stops after the first short write.
  while (status && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) status = Status::LastOsError();
  // fread returns 0 both at the end and on an error, and ferror tells the two apart.
  if (status && std::ferror(in)) status = Status::LastOsError();
  std::fclose(in);
  // Closing the output writes its last buffered data, so a failure here is a write error. It is
  // reported only when nothing failed before.
  if (std::fclose(out) != 0 && status) status = Status::LastOsError();
  return status;
}

Status Remove(std::string_view path) { return Result(unlink(NativePath(path).c_str()) == 0); }

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string out = dir && *dir ? dir : "/tmp";
  if (out.back() != '/') out += '/';
  return out;
}

}  // namespace retracer::fs
