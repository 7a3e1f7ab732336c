// Fuzz target: the header rewrite on arbitrary mailbox bytes, in every mode, checked for buffer-size
// independence, an untouched prefix and a second rewrite that changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  if (first.status == RewriteStatus::kNoMessage) return 0;
  if (first.bytes.compare(0, offset, mailbox.substr(0, offset)) != 0) std::abort();
  const Outcome second = Rewrite(first.bytes, offset, value, mode, 64 * 1024);
  if (second.status != RewriteStatus::kDone || second.bytes != first.bytes) std::abort();
  return 0;
}
