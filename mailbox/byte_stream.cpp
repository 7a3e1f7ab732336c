// Byte sources and sinks over files and memory, and the buffered CR LF reader.
#include "mailbox/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "core/file_ops.h"

namespace retracer {
namespace {

// The destructor closes the stream it was given, so each FileSource must be the only owner of its
// stream.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {
    // The reader keeps its own buffer; a second one in the C library would only copy twice.
    std::setvbuf(f_, nullptr, _IONBF, 0);
  }
  ~FileSource() override { std::fclose(f_); }

  // ferror tells an error apart from the end of the file; only the first error's status is kept.
  size_t Read(char* data, size_t n) override {
    const size_t got = std::fread(data, 1, n, f_);
    if (got < n && std::ferror(f_) && !failed_) {
      failed_ = true;
      error_ = Status::LastOsError();
    }
    return got;
  }

  // Going to the end before refusing means later reads give nothing even if the caller ignores the
  // false.
  bool Seek(uint64_t offset) override {
    // Offsets of the host's index are 32-bit; larger ones are refused rather than wrapped.
    if (offset > static_cast<uint64_t>(INT32_MAX)) {
      std::fseek(f_, 0, SEEK_END);
      return false;
    }
    return std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0;
  }

  bool Failed() const override { return failed_; }
  Status Error() const override { return error_; }

 private:
  std::FILE* f_;
  bool failed_ = false;
  Status error_;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  ~FileSink() override {
    if (f_) std::fclose(f_);
  }

  bool Write(const char* data, size_t n) override {
    if (!f_) return false;
    if (std::fwrite(data, 1, n, f_) == n) return true;
    Keep(Status::LastOsError());
    return false;
  }

  // The flush comes before the close; a second Finish returns false, and the destructor then
  // closes nothing.
  bool Finish() override {
    if (!f_) return false;
    Keep(fs::FlushToDisk(f_));
    if (std::fclose(f_) != 0) Keep(Status::LastOsError());
    f_ = nullptr;
    return error_.ok();
  }

  Status Error() const override { return error_.ok() ? Status(StatusCode::kIoError) : error_; }

 private:
  // The first failure is the one that explains the others.
  void Keep(const Status& status) {
    if (error_.ok()) error_ = status;
  }

  std::FILE* f_;
  Status error_;
};

class FileStorage final : public MailboxStorage {
 public:
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    std::FILE* f = fs::Open(path, "rb", status);
    if (!f) return nullptr;
    return std::make_unique<FileSource>(f);
  }
  std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) override {
    std::FILE* f = fs::Open(path, "wb", status);
    if (!f) return nullptr;
    return std::make_unique<FileSink>(f);
  }
};

}  // namespace

Status MailboxStorage::MoveReplace(const std::string& from, const std::string& to) { return fs::MoveReplace(from, to); }

Status MailboxStorage::Remove(const std::string& path) { return fs::Remove(path); }

MailboxStorage& FileMailboxStorage() {
  static FileStorage storage;
  return storage;
}

// Seek clamps pos_ to the size, so this never wraps: with 10 bytes, pos_ 7 and n 5, three bytes
// are copied and the next call gives 0.
size_t MemorySource::Read(char* data, size_t n) {
  const size_t got = std::min(n, data_.size() - pos_);
  if (got == 0) return 0;
  std::memcpy(data, data_.data() + pos_, got);
  pos_ += got;
  return got;
}

bool MemorySource::Seek(uint64_t offset) {
  pos_ = static_cast<size_t>(std::min<uint64_t>(offset, data_.size()));
  return true;
}

// The buffer has at least 2 bytes, as ReadLinePart must hold a CR and the byte after it together.
BufferedReader::BufferedReader(ByteSource& source, size_t bufferSize)
    : source_(source), buffer_(new char[std::max<size_t>(bufferSize, 2)]), capacity_(std::max<size_t>(bufferSize, 2)) {}

// Unread bytes move to the front first so the free tail can be filled; with n at most 2 there is
// always room. A read of 0 gives false and keeps what was already gathered.
bool BufferedReader::Ensure(size_t n) {
  if (Available() >= n) return true;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, Available());
    end_ -= begin_;
    begin_ = 0;
  }
  while (Available() < n) {
    const size_t got = source_.Read(buffer_.get() + end_, capacity_ - end_);
    if (got == 0) return false;
    end_ += got;
  }
  return true;
}

// taken counts appended bytes and never passes maxBytes: over "abc" CR LF with maxBytes 3, the
// first call returns kMore with "abc", and the next appends nothing and returns kCrLf. When the
// data ends, the result is kEndOfFile even after bytes were appended.
BufferedReader::LineEnd BufferedReader::ReadLinePart(std::string& out, size_t maxBytes) {
  size_t taken = 0;
  for (;;) {
    if (!Ensure(1)) return LineEnd::kEndOfFile;
    if (taken == maxBytes) return LineEnd::kMore;
    const char* start = buffer_.get() + begin_;
    const size_t span = std::min(Available(), maxBytes - taken);
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', span));
    const size_t plain = cr ? static_cast<size_t>(cr - start) : span;
    out.append(start, plain);
    begin_ += plain;
    position_ += plain;
    taken += plain;
    if (!cr) continue;
    // A CR: the line ends when an LF follows it, otherwise the CR is a byte of the line.
    if (Ensure(2) && buffer_[begin_ + 1] == '\n') {
      begin_ += 2;
      position_ += 2;
      return LineEnd::kCrLf;
    }
    out.push_back('\r');
    ++begin_;
    ++position_;
    ++taken;
  }
}

// With the buffer empty and at least capacity_ bytes still wanted, the source fills the caller's
// memory directly; smaller reads go through the buffer.
size_t BufferedReader::Read(char* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (Available() == 0) {
      // Large reads go straight to the caller's memory.
      if (n - done >= capacity_) {
        const size_t got = source_.Read(out + done, n - done);
        done += got;
        position_ += got;
        if (got == 0) break;
        continue;
      }
      if (!Ensure(1)) break;
    }
    const size_t k = std::min(n - done, Available());
    std::memcpy(out + done, buffer_.get() + begin_, k);
    begin_ += k;
    position_ += k;
    done += k;
  }
  return done;
}

// The end of the data returns true with fewer than n bytes copied, and Failed() tells whether an
// error caused it. On a write failure the bytes stay unread and the position is unchanged.
bool BufferedReader::CopyTo(ByteSink& sink, uint64_t n) {
  uint64_t left = n;
  while (left > 0) {
    if (!Ensure(1)) return true;
    const size_t k = static_cast<size_t>(std::min<uint64_t>(left, Available()));
    if (!sink.Write(buffer_.get() + begin_, k)) return false;
    begin_ += k;
    position_ += k;
    left -= k;
    if (Available() == 0) begin_ = end_ = 0;
  }
  return true;
}

bool BufferedReader::AtEnd() { return !Ensure(1); }

// Buffered bytes are dropped even when offset falls inside them; position_ takes offset whatever
// the source answers.
bool BufferedReader::Seek(uint64_t offset) {
  begin_ = end_ = 0;
  position_ = offset;
  return source_.Seek(offset);
}

// With SIZE_MAX as the limit one call takes the whole line; the loop repeats only on kMore.
std::string ReadCrLfLine(BufferedReader& file) {
  std::string line;
  while (file.ReadLinePart(line, SIZE_MAX) == BufferedReader::LineEnd::kMore) {
  }
  return line;
}

}  // namespace retracer
