// Fuzz target: the header rewrite on arbitrary mailbox bytes, in every mode, checked for buffer-size
// independence, an untouched prefix and an untouched rest after the message's header, and a second rewrite
// that changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "mailbox/byte_stream.h"
#include "mailbox/rewrite.h"

namespace {

using namespace retracer;

struct Outcome {
  RewriteStatus status;
  std::string bytes;
  bool operator==(const Outcome&) const = default;
};

Outcome Rewrite(std::string_view mailbox, uint64_t offset, std::string_view value, RewriteMode mode, size_t buffer) {
  MemorySource source(mailbox);
  BufferedReader reader(source, buffer);
  MemorySink sink;
  const RewriteStatus status = RewriteMessage(reader, sink, offset, value, mode);
  return {status, std::move(sink.bytes)};
}

// The length of the line break at `i` (CR LF, LF or CR), 0 when there is none.
size_t BreakAt(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  return text[i] == '\n' ? 1 : 0;
}

// The position after the first empty line from `start` on, under any of the three line ends.
std::optional<size_t> AfterFirstEmptyLine(std::string_view text, size_t start) {
  for (size_t i = start; i < text.size(); ++i) {
    const size_t first = BreakAt(text, i);
    if (first == 0) continue;
    if (const size_t second = BreakAt(text, i + first)) return i + first + second;
    i += first - 1;
  }
  return std::nullopt;
}

}  // namespace

// Layout: mode and code page byte, two offset bytes, the value up to a 0 byte, then the mailbox.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto mode = static_cast<RewriteMode>(data[0] % 3);
  SetSystemCodePage(data[0] & 0x80 ? AnsiCodePage::Cp932() : AnsiCodePage::Cp1252());
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t zero = rest.find('\0');
  std::string value(rest.substr(0, zero));
  const std::string_view mailbox = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  // The tools never put line breaks into a value.
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  const uint64_t offset = (static_cast<uint64_t>(data[1]) << 8 | data[2]) % (mailbox.size() + 2);

  const Outcome first = Rewrite(mailbox, offset, value, mode, 64 * 1024);
  if (Rewrite(mailbox, offset, value, mode, 3) != first) std::abort();
  if (first.status == RewriteStatus::kIoError) std::abort();  // memory never fails
  if (first.status == RewriteStatus::kNoMessage || first.status == RewriteStatus::kRefused) return 0;
  if (first.bytes.compare(0, offset, mailbox.substr(0, offset)) != 0) std::abort();
  // What follows the header stays as it was. The header ends at its first empty line, whatever ends the
  // lines (CR LF, LF or CR): a rewrite that took a line end of another kind for a byte of a line must not
  // reach past it.
  if (const std::optional<size_t> end = AfterFirstEmptyLine(mailbox, offset)) {
    const std::string_view rest = mailbox.substr(*end);
    if (first.bytes.size() < rest.size() || first.bytes.compare(first.bytes.size() - rest.size(), rest.size(), rest) != 0)
      std::abort();
  }
  const Outcome second = Rewrite(first.bytes, offset, value, mode, 64 * 1024);
  if (second.status != RewriteStatus::kDone || second.bytes != first.bytes) std::abort();
  return 0;
}
