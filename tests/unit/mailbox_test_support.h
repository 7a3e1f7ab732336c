// Helpers of the mailbox tests: a registry in memory, a private temporary folder, whole-file reads and writes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/registry.h"

namespace retracer::testing {

// Values under HKEY_CURRENT_USER as the real registry answers for them: a DWORD or a text.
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

// A folder of its own below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending in a backslash.
  const std::string& path() const { return path_; }
  // Creates the folders of `relative` (backslash-separated) below this one; returns the full path with a
  // trailing backslash.
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

bool MakeDirectory(const std::string& path);
// Sets or clears the read-only attribute (natively: the owner's write permission).
void SetReadOnly(const std::string& path, bool readOnly);
void RemoveTree(const std::string& path);

// Whole-file helpers; ReadFileBytes gives nullopt for a missing file.
std::optional<std::string> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The folder of the golden files, ending in a separator.
std::string MailboxFixtureDir();

}  // namespace retracer::testing
