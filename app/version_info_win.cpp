// Version resource reader.
#include "app/version_info_win.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "core/program_error.h"
#include "core/text.h"
#include "win/strings.h"

namespace retracer {
namespace {

// "バージョン情報が取得できません." (the version information cannot be read), in UTF-8.
constexpr char kNoVersionInfo[] =
    "\xe3\x83\x90\xe3\x83\xbc\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3\xe6\x83\x85\xe5\xa0\xb1\xe3\x81\x8c\xe5\x8f\x96"
    "\xe5\xbe\x97\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.";

}  // namespace

TVerInfo::TVerInfo(const std::string& path) {
  const std::wstring file = win::WideFromUtf8(path);
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource or could not be read; the handle output is
  // not used.
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) throw ProgramFileError(kNoVersionInfo);
  data_.resize(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data_.data())) throw ProgramFileError(kNoVersionInfo);
  WORD* translation = nullptr;
  UINT length = 0;
  // The translation value holds pairs of WORDs, language and code page, and its length is in
  // bytes; at least one pair (4 bytes) is needed, and only the first pair is used.
  if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    throw ProgramFileError(kNoVersionInfo);
  wchar_t block[64];
  // Builds the string-table prefix in hex: language 0x0409 with code page 0x04B0 gives
  // "\StringFileInfo\040904B0\".
  swprintf(block, 64, L"\\StringFileInfo\\%04X%04X\\", translation[0], translation[1]);
  block_ = block;
}

std::string TVerInfo::Query(const wchar_t* name) const {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring key = block_ + name;
  // const_cast only because VerQueryValueW takes a non-const block; the query reads from data_
  // without changing it.
  if (!VerQueryValueW(const_cast<char*>(data_.data()), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
      !value)
    throw ProgramFileError(kNoVersionInfo);
  // The text ends at its first null inside `length`, so a terminator counted in the length is
  // dropped.
  return std::string(Trim(win::Utf8FromWide(std::wstring_view(value, wcsnlen(value, length)))));
}

std::string TVerInfo::FileVersionPart(int index) const {
  const std::string version = FileVersion();
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = version.find('.', start);
    const std::string text = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // At most 10 characters of the part are taken, and only then trimmed.
    if (part == index) return std::string(Trim(text.substr(0, 10)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return "";
}

}  // namespace retracer
