// String table access.
#include "win/strings.h"

#include <windows.h>

namespace retracer::win {

// LoadStringA copies at most 4095 characters plus a terminator and returns how many it copied. It
// returns 0 when there is no such string, which gives an empty result.
std::string LoadResString(unsigned id) {
  char buffer[4096];
  const int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // This first call only measures the UTF-16 length. The second call fills a string of exactly
  // that size. No terminator is added, because the input length is given explicitly.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf8FromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  // The ANSI text goes through UTF-16 first, since the system converts between code pages only by
  // way of UTF-16.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return Utf8FromWide(wide);
}

}  // namespace retracer::win
