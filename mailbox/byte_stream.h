// Sequential byte files for the mailbox code: a source and a sink behind small interfaces (so tests and
// fuzzers can run the rewrite in memory or make any write fail), and a buffered reader that splits CR LF
// lines while keeping an exact read position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"

namespace retracer {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `n` bytes; fewer only at the end of the data or on an error.
  virtual size_t Read(char* data, size_t n) = 0;
  // Moves the read position to `offset` (past the end is allowed: reads then give nothing).
  virtual bool Seek(uint64_t offset) = 0;
  virtual bool Failed() const = 0;
  // Why it failed (the system's error kept); meaningful only after Failed().
  virtual Status Error() const { return Status(StatusCode::kIoError); }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const char* data, size_t n) = 0;
  // Puts everything written on the disk and closes; false when any of it failed.
  virtual bool Finish() = 0;
  // Why a Write or Finish failed (the system's error kept).
  virtual Status Error() const { return Status(StatusCode::kIoError); }
};

// Opens the files the rewrite works on. The real one uses the file system; tests substitute their own.
class MailboxStorage {
 public:
  virtual ~MailboxStorage() = default;
  // Null on failure, and then `status` says why.
  virtual std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) = 0;
  // Creates or truncates; null on failure, and then `status` says why.
  virtual std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) = 0;
  // Renames `from` to `to`, replacing `to` in one step.
  virtual Status MoveReplace(const std::string& from, const std::string& to);
  virtual Status Remove(const std::string& path);
};

MailboxStorage& FileMailboxStorage();

// A source over bytes in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  size_t Read(char* data, size_t n) override;
  bool Seek(uint64_t offset) override;
  bool Failed() const override { return false; }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// A sink that collects the bytes in memory.
class MemorySink final : public ByteSink {
 public:
  bool Write(const char* data, size_t n) override {
    bytes.append(data, n);
    return true;
  }
  bool Finish() override { return true; }
  std::string bytes;
};

// Reads a source through a buffer of its own. Its position is the logical one: what the caller has taken,
// not what was read ahead.
class BufferedReader {
 public:
  explicit BufferedReader(ByteSource& source, size_t bufferSize = 64 * 1024);

  enum class LineEnd {
    kCrLf,       // the line ended; its CR LF was consumed and not appended
    kMore,       // `maxBytes` were appended and the line goes on
    kEndOfFile,  // the data ended without a CR LF
  };
  // Appends the bytes of the current line up to its first CR LF, at most `maxBytes` of them.
  LineEnd ReadLinePart(std::string& out, size_t maxBytes);

  // Up to `n` bytes from the position; fewer only at the end or on an error.
  size_t Read(char* out, size_t n);
  // Copies `n` bytes (fewer at the end; all that is left by default) to `sink`; false on a write error.
  bool CopyTo(ByteSink& sink, uint64_t n = UINT64_MAX);

  // True when no byte follows the position (reads ahead to know).
  bool AtEnd();
  bool Failed() const { return source_.Failed(); }
  uint64_t Position() const { return position_; }
  // Moves to `offset` and drops what was buffered.
  bool Seek(uint64_t offset);

 private:
  // Makes at least `n` unread bytes available (n is 1 or 2); false when the data ends first.
  bool Ensure(size_t n);
  size_t Available() const { return end_ - begin_; }

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t begin_ = 0;  // first unread byte of the buffer
  size_t end_ = 0;
  uint64_t position_ = 0;
};

// The text of the current line before its first CR LF; the position is then just after the LF. At the end
// of the data without a CR LF, all remaining bytes, and the position stays at the end.
std::string ReadCrLfLine(BufferedReader& file);

}  // namespace retracer
