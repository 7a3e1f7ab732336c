// A process that rewrites a mail and exchanges the mailbox as a tool does, and stops dead at a chosen
// point (a write of the new copy, or a rename of the exchange); or, as the program's next start, runs the
// recovery over the data folders.
//   mailbox_crash_child <home> write <n> | rename <n> | none | recover
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mailbox/byte_stream.h"
#include "mailbox/data_folders.h"
#include "mailbox/exchange.h"
#include "mailbox/rewrite.h"

namespace {

using namespace retracer;

constexpr UINT kStoppedDead = 99;

[[noreturn]] void StopDead() {
  // No destructors, no flushing of the C library's buffers: as when the process is killed.
  TerminateProcess(GetCurrentProcess(), kStoppedDead);
  ExitProcess(kStoppedDead);
}

// The host's registry as far as the recovery reads it: the data directory given on the command line.
class HomeOnlyRegistry final : public Registry {
 public:
  explicit HomeOnlyRegistry(std::string home) : home_(std::move(home)) {}
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const override {
    if (key == kHostSettingsKey && name == "HomeDir") return home_;
    return std::nullopt;
  }
  std::optional<int64_t> ReadInteger(std::string_view, std::string_view) const override { return std::nullopt; }
  bool DeleteValue(std::string_view, std::string_view) override { return false; }

 private:
  std::string home_;
};

// The real files, with the process ending at the n-th write of the new copy.
class StoppingStorage final : public MailboxStorage {
 public:
  explicit StoppingStorage(int stopAt) : stopAt_(stopAt) {}
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    return FileMailboxStorage().OpenRead(path, status);
  }
  std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) override {
    auto inner = FileMailboxStorage().Create(path, status);
    return inner ? std::make_unique<Sink>(std::move(inner), *this) : nullptr;
  }

 private:
  class Sink final : public ByteSink {
   public:
    Sink(std::unique_ptr<ByteSink> inner, StoppingStorage& s) : inner_(std::move(inner)), s_(s) {}
    bool Write(const char* data, size_t n) override {
      if (++s_.writes_ == s_.stopAt_) {
        inner_->Write(data, n / 2);
        StopDead();
      }
      return inner_->Write(data, n);
    }
    bool Finish() override { return inner_->Finish(); }

   private:
    std::unique_ptr<ByteSink> inner_;
    StoppingStorage& s_;
  };
  int stopAt_;
  int writes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string home = argv[1];
  if (home.back() != '\\') home += '\\';
  const std::string what = argv[2];
  const int n = argc > 3 ? std::atoi(argv[3]) : 0;
  if (what == "recover") {
    const auto found = RecoverDataFolders(HomeOnlyRegistry(home));
    for (const RecoveredExchange& r : found) std::printf("%s %d\n", r.mbxPath.c_str(), static_cast<int>(r.result));
    return 0;
  }

  const std::string mbx = home + "User0\\InBox.mbx";
  StoppingStorage storage(what == "write" ? n : 0);
  RewriteOptions options;
  options.storage = &storage;
  options.bufferSize = 16;  // many writes, so that the stop can fall in the middle of the copy
  TBeckyIdxFormat entry;
  entry.Offset = std::atoi(argc > 4 ? argv[4] : "0");
  entry.Subject = "two";  // the message has no Message-Id: its subject tells it
  if (RewriteMailHeader(mbx, entry, "<parent@example.com>", rmThread, options) != 0) return 3;
  SwapMailboxBackup(mbx, [&](int step) {
    if (what == "rename" && step == n) StopDead();
  });
  return 0;
}
