// File operations on POSIX systems, for the native build and its tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/code_page.h"
#include "core/file_ops.h"

namespace retracer::fs {

std::string NativePath(std::string_view path) {
  const AnsiCodePage& page = SystemCodePage();
  std::string out(path);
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

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool MoveNoReplace(std::string_view from, std::string_view to) {
  const std::string f = NativePath(from), t = NativePath(to);
  // A hard link fails when the target exists; directories are not moved by the program.
  if (link(f.c_str(), t.c_str()) != 0) return false;
  if (unlink(f.c_str()) != 0) {
    unlink(t.c_str());
    return false;
  }
  return true;
}

bool MoveReplace(std::string_view from, std::string_view to) {
  // Like Windows, a read-only target is not replaced.
  if (IsFile(to) && IsReadOnly(to)) return false;
  return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool CopyReplace(std::string_view from, std::string_view to) {
  std::FILE* in = Open(from, "rb");
  if (!in) return false;
  std::FILE* out = Open(to, "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) {
      ok = false;
      break;
    }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return std::fclose(out) == 0 && ok;
}

bool Remove(std::string_view path) { return unlink(NativePath(path).c_str()) == 0; }

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string out = dir && *dir ? dir : "/tmp";
  if (out.back() != '/') out += '/';
  return out;
}

}  // namespace retracer::fs
