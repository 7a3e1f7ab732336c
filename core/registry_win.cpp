// The current user's registry through the ANSI API.
#include <windows.h>

#include "core/registry.h"
#include "core/text.h"

namespace retracer {
namespace {

// Each call opens the key, reads or deletes, and closes it again, so no handle is kept between
// calls.
class SystemRegistry final : public Registry {
 public:
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const override {
    DWORD type = 0;
    std::string data;
    // Only the two string types are accepted, and the data is cut at its first null, because the
    // stored size may include a terminator.
    if (!Query(key, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    const size_t end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return data;
  }

  std::optional<int64_t> ReadInteger(std::string_view key, std::string_view name) const override {
    DWORD type = 0;
    std::string data;
    if (!Query(key, name, type, data)) return std::nullopt;
    // A DWORD needs at least 4 bytes. It is read as a signed 32-bit value, so 0xFFFFFFFF gives -1.
    if (type == REG_DWORD && data.size() >= 4) {
      int32_t v;
      memcpy(&v, data.data(), 4);
      return v;
    }
    // A text value is cut at its first null like ReadString before it is parsed as a decimal
    // number.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      const size_t end = data.find('\0');
      if (end != std::string::npos) data.resize(end);
      return ParseDecimal(data);
    }
    return std::nullopt;
  }

  bool DeleteValue(std::string_view key, std::string_view name) override {
    HKEY h = nullptr;
    // The key is opened with KEY_SET_VALUE only, which is all that deleting a value needs.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, std::string(key).c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS)
      return false;
    const bool ok = RegDeleteValueA(h, std::string(name).c_str()) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
  }

 private:
  static bool Query(std::string_view key, std::string_view name, DWORD& type, std::string& data) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, std::string(key).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
      return false;
    const std::string valueName(name);
    DWORD size = 0;
    // The first query, with no buffer, only reports the type and the size. The second fills a
    // buffer of that size.
    LONG rc = RegQueryValueExA(h, valueName.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      data.assign(size, '\0');
      rc = RegQueryValueExA(h, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      // When the second query fails, data is left empty and Query returns false.
      data.resize(rc == ERROR_SUCCESS ? size : 0);
    }
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
  }
};

}  // namespace

std::unique_ptr<Registry> MakeSystemRegistry() { return std::make_unique<SystemRegistry>(); }

}  // namespace retracer
