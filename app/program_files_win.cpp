// The program's own files through the system's wide API.
#include "app/program_files_win.h"

#include <windows.h>

#include <vector>

#include "core/program_error.h"
#include "win/handle.h"
#include "win/strings.h"

namespace retracer {
namespace {

// In UTF-8 every byte of a character beyond ASCII is 0x80 or more: a backslash is always a separator.
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/:"); }

// Yields INVALID_FILE_ATTRIBUTES when the path is missing or cannot be queried; the existence,
// read and replace functions below each test for that value.
DWORD Attributes(const std::string& path) { return GetFileAttributesW(win::WideFromUtf8(path).c_str()); }

}  // namespace

std::string ProgramPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    // When the buffer is too small, GetModuleFileNameW fills it and returns its size, so n equals
    // the size and the buffer doubles. For a 300-character path: 260 gives 260, then 520 gives 300
    // and the loop returns. A failure returns 0, which gives an empty string.
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) return win::Utf8FromWide(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);
  }
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  // sep + 1 keeps the separator, so "C:\\dir\\prog.exe" gives "C:\\dir\\"; a path with no
  // separator gives an empty folder.
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string ProgramPathWithExtension(const std::string& path, const std::string& extension) {
  const size_t sep = LastSeparator(path);
  const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  // A dot before the file name is ignored, so "C:\\a.b\\prog" with ".ini" gives
  // "C:\\a.b\\prog.ini", while "C:\\dir\\prog.exe" gives "C:\\dir\\prog.ini".
  const size_t dot = path.rfind('.');
  return (dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path) + extension;
}

bool ProgramFileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ReadProgramFile(const std::string& path) {
  // A file that is not there reads as empty rather than failing; only open and read errors throw.
  if (Attributes(path) == INVALID_FILE_ATTRIBUTES) return "";
  win::FileHandle file(CreateFileW(win::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw ProgramFileError("Cannot open file " + path);
  std::string bytes;
  char buffer[16384];
  DWORD n = 0;
  for (;;) {
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) throw ProgramFileError("Cannot open file " + path);
    // ReadFile reports 0 bytes read at the end of the file, which ends the loop.
    if (n == 0) return bytes;
    bytes.append(buffer, n);
  }
}

void ReplaceProgramFile(const std::string& path, const std::string& bytes) {
  const auto fail = [&] { return ProgramFileError("Cannot create file " + path); };
  const DWORD a = Attributes(path);
  // A file the user made read-only is not written over (nor is a copy of it left beside it).
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) throw fail();
  const std::wstring target = win::WideFromUtf8(path);
  // The temporary file sits in the same folder, so the move replaces the target in a single step.
  // CREATE_ALWAYS overwrites a stale ".tmp" file.
  const std::wstring temp = target + L".tmp";
  {
    win::FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw fail();
    DWORD written = 0;
    // Empty content skips WriteFile, and written stays 0, which matches the size. The data is
    // flushed before the move so the new file is on disk first.
    const bool ok = (bytes.empty() || WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                                nullptr)) &&
                    written == bytes.size() && FlushFileBuffers(file.get());
    if (!ok) {
      // The handle was opened without delete sharing, so it must be closed before DeleteFileW can
      // remove the temporary file.
      file.reset();
      DeleteFileW(temp.c_str());
      throw fail();
    }
  }
  // The block above has already closed the handle, which the move needs. On failure the target is
  // left untouched.
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    throw fail();
  }
}

// False when nothing was deleted, including when the file is missing.
bool RemoveProgramFile(const std::string& path) { return DeleteFileW(win::WideFromUtf8(path).c_str()) != 0; }

}  // namespace retracer
