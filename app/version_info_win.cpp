// Version resource reader.
#include "app/version_info_win.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "core/host_labels.h"
#include "core/text.h"

namespace retracer {

TVerInfo::TVerInfo(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) throw std::runtime_error(kJaNoVersionInfo);
  data_.resize(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) throw std::runtime_error(kJaNoVersionInfo);
  WORD* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    throw std::runtime_error(kJaNoVersionInfo);
  char block[64];
  std::snprintf(block, sizeof block, "\\StringFileInfo\\%04X%04X\\", translation[0], translation[1]);
  block_ = block;
}

std::string TVerInfo::Query(const char* name) const {
  char* value = nullptr;
  UINT length = 0;
  const std::string key = block_ + name;
  if (!VerQueryValueA(const_cast<char*>(data_.data()), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
      !value)
    throw std::runtime_error(kJaNoVersionInfo);
  return std::string(Trim(std::string(value, strnlen(value, length))));
}

std::string TVerInfo::FileVersionPart(int index) const {
  const std::string version = FileVersion();
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = version.find('.', start);
    const std::string text = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part == index) return std::string(Trim(text.substr(0, 10)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return "";
}

}  // namespace retracer
