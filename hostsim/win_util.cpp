// Small Windows helpers of the stand-in.
#include "hostsim/win_util.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace hostsim {

// Reads in 64 KiB chunks until ReadFile reports zero bytes. OwnedHandle closes the file on every
// return path, and error gets GetLastError or ERROR_FILE_TOO_LARGE.
std::optional<std::string> ReadWholeFile(const std::string& path, DWORD* error) {
  OwnedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (error) *error = GetLastError();
    return std::nullopt;
  }
  // A 32-bit process cannot hold much more; larger files are refused rather than exhaust the memory.
  LARGE_INTEGER size{};
  // The limit is 1 GiB (1 << 30). If GetFileSizeEx itself fails, size stays 0: there is no size
  // check, reserve does nothing, and the loop still reads the whole file.
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > (1ll << 30)) {
    if (error) *error = ERROR_FILE_TOO_LARGE;
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      if (error) *error = GetLastError();
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

// CREATE_ALWAYS truncates an existing file before writing. Each write is at most 1 MiB, so the
// count fits a DWORD; for example, 2.5 MiB is written as 1, 1 and 0.5 MiB.
bool WriteWholeFile(const std::string& path, const std::string& bytes, DWORD* error) {
  OwnedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (error) *error = GetLastError();
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD wrote = 0;
    // A write that reports zero bytes is treated as a failure, because otherwise the loop would
    // repeat forever.
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      if (error) *error = GetLastError();
      return false;
    }
    done += wrote;
  }
  return true;
}

bool ReplaceFileSafely(const std::string& path, const std::string& bytes, DWORD* error) {
  const std::string temp = path + ".hostsim-new";
  if (!WriteWholeFile(temp, bytes, error)) {
    // Removes a partly written temporary file, so a failed write leaves no leftover beside the
    // target.
    DeleteFileA(temp.c_str());
    return false;
  }
  // The temporary file sits in the same directory as the target, so this is a rename that replaces
  // the old contents in one step.
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    if (error) *error = GetLastError();
    DeleteFileA(temp.c_str());
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ConvertCodePage(const std::string& bytes, UINT from, UINT to) {
  // Empty input, or input whose source and target code pages are the same, is returned as it is,
  // without checking that the bytes are valid.
  if (bytes.empty() || from == to) return bytes;
  const int wide = MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::vector<wchar_t> w(static_cast<size_t>(wide));
  MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), wide);
  // UTF-8 and UTF-7 accept no default character.
  const bool utf = to == CP_UTF8 || to == CP_UTF7;
  // Each conversion runs twice: once to measure the output size, then once to fill the buffer. The
  // "?" default character is passed only for non-UTF targets, because Windows rejects a default
  // character for UTF-8 and UTF-7.
  const int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, utf ? nullptr : "?", nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(to, 0, w.data(), wide, out.data(), n, utf ? nullptr : "?", nullptr);
  return out;
}

std::string FromUtf8(const char* utf8, UINT codePage) {
  return ConvertCodePage(utf8, CP_UTF8, codePage).value_or(std::string(utf8));
}

std::string Decimal(long long n) { return std::to_string(n); }

std::string Hex(unsigned long long n) {
  char buffer[32];
  // The number is printed in uppercase hexadecimal with a 0x prefix; for example, 255 becomes
  // "0xFF".
  std::snprintf(buffer, sizeof buffer, "0x%llX", n);
  return buffer;
}

}  // namespace hostsim
