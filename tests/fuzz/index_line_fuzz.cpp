// Fuzz target: index files as the host might leave them (any bytes), read line by line and parsed with
// the compressed fields expanded, in several zones and both code pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"
#include "mailbox/byte_stream.h"
#include "mailbox/index_file.h"

namespace {

using namespace retracer;

TimeZoneInfo ZoneFor(uint8_t selector) {
  TimeZoneInfo z;
  static const int kBiases[] = {-540, -330, 0, 300, -720, 720, -600, 60};
  z.bias = kBiases[selector % 8];
  if (selector & 0x08) {
    z.daylightBias = -60;
    z.daylightDate.month = 3;
    z.daylightDate.day = static_cast<uint16_t>(selector >> 5);  // weeks 0 to 7, 0 and 6-7 out of range
    z.daylightDate.dayOfWeek = static_cast<uint16_t>(selector & 0x07);
    z.standardDate.month = 10;
    z.standardDate.day = 5;
  }
  return z;
}

std::vector<std::pair<std::string, uint64_t>> Lines(std::string_view data, size_t buffer) {
  MemorySource source(data);
  BufferedReader reader(source, buffer);
  std::vector<std::pair<std::string, uint64_t>> out;
  while (!reader.AtEnd()) {
    std::string line = ReadCrLfLine(reader);
    out.emplace_back(std::move(line), reader.Position());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SetSystemCodePage(data[0] & 0x10 ? AnsiCodePage::Cp932() : AnsiCodePage::Cp1252());
  const TimeZoneInfo zone = ZoneFor(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The reader's buffer size must never change what it returns.
  const auto lines = Lines(text, 4096);
  if (Lines(text, 2) != lines) std::abort();
  if (!lines.empty() && lines.back().second != text.size()) std::abort();

  TBeckyIdxFormat previous;
  TBeckyIdxFormat entry;
  for (const auto& [line, position] : lines) {
    if (line.find("\r\n") != std::string::npos) std::abort();
    ParseIndexLine(line, previous, entry, zone);
    if (entry.Subject.size() > 64 * 1024 || entry.Text1.size() > 64 * 1024 || entry.Text2.size() > 64 * 1024)
      std::abort();
    previous = entry;
  }
  return 0;
}
