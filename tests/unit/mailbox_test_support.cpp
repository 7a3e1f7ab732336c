// Helpers of the mailbox tests.
#include "tests/unit/mailbox_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/code_page.h"
#include "core/file_ops.h"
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

}  // namespace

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
