// Helpers of the mailbox tests.
#include "tests/unit/mailbox_test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/code_page.h"
#include "core/file_ops.h"
#include "core/text.h"
#include "mailbox/file_stamp.h"
#ifdef _WIN32
#include "core/code_page_win.h"
#endif

namespace retracer::testing {
namespace {

#ifdef _WIN32
// Under Windows the text rules follow the system's code page, as in the program (932 under a Japanese
// locale, which the second run of these tests chooses).
class SystemCodePageEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { InstallSystemCodePage(); }
};
[[maybe_unused]] ::testing::Environment* const kCodePage =
    ::testing::AddGlobalTestEnvironment(new SystemCodePageEnvironment);
#endif

#ifndef _WIN32
std::string Native(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i) {
    if (SystemCodePage().IsLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    if (out[i] == '\\') out[i] = '/';
  }
  return out;
}
#endif

bool RemoveDirectory(const std::string& path) {
#ifdef _WIN32
  return _rmdir(path.c_str()) == 0;
#else
  return rmdir(Native(path).c_str()) == 0;
#endif
}

}  // namespace

std::optional<std::string> FakeRegistry::ReadString(std::string_view key, std::string_view name) const {
  ++reads;
  const auto it = values_.find({std::string(key), std::string(name)});
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
  return std::get<std::string>(it->second);
}

std::optional<int64_t> FakeRegistry::ReadInteger(std::string_view key, std::string_view name) const {
  ++reads;
  const auto it = values_.find({std::string(key), std::string(name)});
  if (it == values_.end()) return std::nullopt;
  if (std::holds_alternative<int32_t>(it->second)) return std::get<int32_t>(it->second);
  return ParseDecimal(std::get<std::string>(it->second));
}

bool FakeRegistry::DeleteValue(std::string_view key, std::string_view name) {
  return values_.erase({std::string(key), std::string(name)}) > 0;
}

bool MakeDirectory(const std::string& path) {
#ifdef _WIN32
  return _mkdir(path.c_str()) == 0;
#else
  return mkdir(Native(path).c_str(), 0700) == 0;
#endif
}

void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
  _chmod(path.c_str(), readOnly ? _S_IREAD : _S_IREAD | _S_IWRITE);
#else
  chmod(Native(path).c_str(), readOnly ? 0400 : 0600);
#endif
}

void RemoveTree(const std::string& path) {
  std::string dir = path;
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  for (const DirectoryEntry& e : ListDirectory(dir)) {
    if (e.directory) {
      RemoveTree(dir + e.name);
    } else {
      SetReadOnly(dir + e.name, false);
      fs::Remove(dir + e.name);
    }
  }
  RemoveDirectory(path);
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = fs::TempDirectory() + "retracer-mailbox-" + std::to_string(now % 1000000007) + "-" +
          std::to_string(counter++) + "\\";
  if (!MakeDirectory(path_)) throw std::runtime_error("cannot create " + path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::MakeDir(const std::string& relative) const {
  std::string full = path_;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = SystemCodePage().Find(relative, "\\", start);
    if (end == std::string::npos) end = relative.size();
    full += relative.substr(start, end - start) + "\\";
    MakeDirectory(full);
    start = end + 1;
  }
  return full;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::FILE* f = fs::Open(path, "rb");
  if (!f) return std::nullopt;
  std::string out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = fs::Open(path, "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

std::string MailboxFixtureDir() { return RETRACER_MAILBOX_FIXTURES; }

namespace {

// The lookup copies an index to one fixed name in the temporary folder. The test programs run side by side
// (the same binary once more under a Japanese locale), so each run gets a temporary folder of its own.
class PrivateTempDirectory : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    std::string dir = folder_->path();
#ifndef _WIN32
    dir.back() = '/';
#endif
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      Set(name, dir);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) Set(kNames[i], saved_[i].value_or(""));
    folder_.reset();
  }

 private:
#ifdef _WIN32
  static constexpr const char* kNames[] = {"TMP", "TEMP"};
  static void Set(const char* name, const std::string& value) { _putenv((std::string(name) + "=" + value).c_str()); }
#else
  static constexpr const char* kNames[] = {"TMPDIR"};
  static void Set(const char* name, const std::string& value) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
#endif
  std::unique_ptr<TempFolder> folder_;
  std::vector<std::optional<std::string>> saved_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateTemp =
    ::testing::AddGlobalTestEnvironment(new PrivateTempDirectory);

}  // namespace
}  // namespace retracer::testing
