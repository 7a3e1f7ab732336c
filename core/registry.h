// The current user's registry as the program reads it (the host's settings, the regional separators).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace retracer {

class Registry {
 public:
  virtual ~Registry() = default;

  // Values under HKEY_CURRENT_USER; `key` is a subkey path with backslashes. Empty when the key or the value
  // is missing or has another type.
  virtual std::optional<std::string> ReadString(std::string_view key, std::string_view name) const = 0;
  // A DWORD value, or a text value that holds a decimal number.
  virtual std::optional<int64_t> ReadInteger(std::string_view key, std::string_view name) const = 0;
  virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;
};

#ifdef _WIN32
std::unique_ptr<Registry> MakeSystemRegistry();
#endif

}  // namespace retracer
