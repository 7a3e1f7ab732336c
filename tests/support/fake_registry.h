// The current user's registry in memory: values as the real registry answers for them, a DWORD or a text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/registry.h"

namespace retracer::testing {

class FakeRegistry final : public Registry {
 public:
  void SetString(const std::string& key, const std::string& name, const std::string& value) {
    values_[{key, name}] = value;
  }
  void SetDword(const std::string& key, const std::string& name, int32_t value) { values_[{key, name}] = value; }
  void Clear() { values_.clear(); }

  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const override;
  std::optional<int64_t> ReadInteger(std::string_view key, std::string_view name) const override;
  bool DeleteValue(std::string_view key, std::string_view name) override;

  mutable int reads = 0;

 private:
  std::map<std::pair<std::string, std::string>, std::variant<std::string, int32_t>> values_;
};

}  // namespace retracer::testing
