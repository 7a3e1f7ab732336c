// The registry in memory.
#include "tests/support/fake_registry.h"

#include "core/text.h"

namespace retracer::testing {

std::optional<std::string> FakeRegistry::ReadString(std::string_view key, std::string_view name) const {
  // Each lookup counts, found or not; `reads` is mutable so the const readers can count.
  ++reads;
  const auto it = values_.find({std::string(key), std::string(name)});
  // A DWORD stored under the name reads as no string.
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
  return std::get<std::string>(it->second);
}

std::optional<int64_t> FakeRegistry::ReadInteger(std::string_view key, std::string_view name) const {
  ++reads;
  const auto it = values_.find({std::string(key), std::string(name)});
  if (it == values_.end()) return std::nullopt;
  if (std::holds_alternative<int32_t>(it->second)) return std::get<int32_t>(it->second);
  // A text value is read as a decimal, so "42" answers 42.
  return ParseDecimal(std::get<std::string>(it->second));
}

bool FakeRegistry::DeleteValue(std::string_view key, std::string_view name) {
  // True only when a value was there to erase.
  return values_.erase({std::string(key), std::string(name)}) > 0;
}

}  // namespace retracer::testing
