// File operations on Windows through the ANSI API.
#include <windows.h>

#include <io.h>

#include "core/file_ops.h"

namespace retracer::fs {

std::string NativePath(std::string_view path) { return std::string(path); }

bool Exists(std::string_view path) {
  return GetFileAttributesA(std::string(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(std::string_view path) {
  const DWORD a = GetFileAttributesA(std::string(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsReadOnly(std::string_view path) {
  const DWORD a = GetFileAttributesA(std::string(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

std::FILE* Open(std::string_view path, const char* mode) { return std::fopen(std::string(path).c_str(), mode); }

bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

bool MoveNoReplace(std::string_view from, std::string_view to) {
  return MoveFileA(std::string(from).c_str(), std::string(to).c_str()) != 0;
}

bool MoveReplace(std::string_view from, std::string_view to) {
  return MoveFileExA(std::string(from).c_str(), std::string(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool CopyReplace(std::string_view from, std::string_view to) {
  return CopyFileA(std::string(from).c_str(), std::string(to).c_str(), FALSE) != 0;
}

bool Remove(std::string_view path) { return DeleteFileA(std::string(path).c_str()) != 0; }

std::string TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  std::string out = n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string("C:\\");
  if (out.back() != '\\') out += '\\';
  return out;
}

}  // namespace retracer::fs
