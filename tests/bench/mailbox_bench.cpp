// Figures for the mailbox code on large files: the lookup in a 100,000-entry index and the rewrite of a
// message near the end of a 1 GiB mailbox. Prints time and peak memory; asserts nothing.
//   mailbox_bench make-index <dir> <entries>     writes <dir>/Bench.idx
//   mailbox_bench find <dir> <entries>           looks up the last entry (the whole file is read)
//   mailbox_bench make-mailbox <dir> <MiB>       writes <dir>/Bench.mbx
//   mailbox_bench rewrite <dir>                  rewrites a message near its end to <dir>/Bench.rbk
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_ops.h"
#include "host/list_date.h"
#include "mailbox/index_file.h"
#include "mailbox/rewrite.h"

namespace {

using namespace retracer;
using Clock = std::chrono::steady_clock;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

TimeZoneInfo Japan() {
  TimeZoneInfo z;
  z.bias = -540;
  return z;
}

constexpr uint32_t kFirstStamp = 1600000000;
constexpr int32_t kTargetSize = 987654321;  // only the last entry has it

std::string IndexLine(int i, bool last) {
  const std::string sep = "\x02";
  const std::string offset = std::to_string(static_cast<int64_t>(i) * 4000);
  // Senders and subjects compressed against the line before, as the host stores runs of similar mails.
  const std::string from = i % 4 == 0 ? "Sender " + std::to_string(i) + " <sender" + std::to_string(i) + "@example.com>"
                                      : "\x03" "7\x01" + std::to_string(i % 10) + "\x01" "8";
  const std::string subject = i % 3 == 0 ? "[list:" + std::to_string(i) + "] Weekly report about the project"
                                         : "\x03" "6\x01" + std::to_string(i % 7) + "\x01" "7";
  const std::string id = "<" + std::to_string(i) + ".bench@example.com>";
  const std::string parent = i % 5 == 0 ? "<" + std::to_string(i - 1) + ".bench@example.com>" : "\x03";
  const std::string size = last ? std::to_string(kTargetSize) : std::to_string(2000 + i % 50000);
  return offset + sep + from + sep + sep + subject + sep + std::to_string(kFirstStamp + i * 60) + sep + "R" + sep +
         id + sep + parent + sep + sep + size + sep + "0" + sep + "0";
}

int MakeIndex(const std::string& dir, int entries) {
  std::FILE* f = fs::Open(dir + "Bench.idx", "wb");
  if (!f) return 1;
  for (int i = 0; i < entries; ++i) {
    const std::string line = IndexLine(i, i == entries - 1) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

int Find(const std::string& dir, int entries) {
  const PictureListDateFormatter dates(ListDateLocale::English());
  const TimeZoneInfo zone = Japan();
  // The list date of the last entry, as the host's list would show it.
  const DateTime date = *IndexTimeToLocal(zone, kFirstStamp + (entries - 1) * 60);
  const std::string listDate = dates.FormatListDate(date);

  const auto start = Clock::now();
  const TBeckyIdxFormat t = FindMailInIndex({zone, dates}, dir + "Bench.idx", listDate, kTargetSize, "");
  const double s = Seconds(start);
  std::printf("find: offset %d, %.3f s, peak %ld KiB\n", t.Offset, s, PeakKiB());
  return t.Offset >= 0 ? 0 : 1;
}

int MakeMailbox(const std::string& dir, int mib) {
  std::FILE* f = fs::Open(dir + "Bench.mbx", "wb");
  if (!f) return 1;
  const std::string body(3000, 'b');
  std::string text;
  uint64_t written = 0;
  const uint64_t total = static_cast<uint64_t>(mib) << 20;
  uint64_t target = 0;
  int targetNumber = 0;
  for (int i = 0; written < total; ++i) {
    if (written + 8192 >= total && target == 0) {
      target = written;  // a message near the end
      targetNumber = i;
    }
    text = "From: sender" + std::to_string(i) + "@example.com\r\nSubject: message " + std::to_string(i) +
           "\r\nDate: Mon, 1 Jan 2024 00:00:00 +0900\r\nMessage-Id: <" + std::to_string(i) +
           "@example.com>\r\nReferences: <" + std::to_string(i - 1) + "@example.com>\r\n\r\n";
    for (int line = 0; line < 3; ++line) text += body.substr(0, 1000) + "\r\n";
    std::fwrite(text.data(), 1, text.size(), f);
    written += text.size();
  }
  if (std::fclose(f) != 0) return 1;
  std::FILE* o = fs::Open(dir + "Bench.offset", "wb");
  std::fprintf(o, "%llu %d\n", static_cast<unsigned long long>(target), targetNumber);
  std::fclose(o);
  return 0;
}

int Rewrite(const std::string& dir) {
  std::FILE* o = fs::Open(dir + "Bench.offset", "rb");
  if (!o) return 1;
  unsigned long long offset = 0;
  int number = 0;
  if (std::fscanf(o, "%llu %d", &offset, &number) != 2) offset = 0;
  std::fclose(o);
  TBeckyIdxFormat entry;
  entry.Offset = static_cast<int32_t>(offset);
  entry.MessageId = "<" + std::to_string(number) + "@example.com>";
  const auto start = Clock::now();
  const int32_t result = RewriteMailHeader(dir + "Bench.mbx", entry, "<parent@example.com>", rmThread);
  const double s = Seconds(start);
  std::printf("rewrite: result %d at offset %llu, %.3f s, peak %ld KiB\n", result, offset, s, PeakKiB());
  return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mailbox_bench make-index|find|make-mailbox|rewrite <dir> [count]\n");
    return 2;
  }
  const std::string what = argv[1];
  std::string dir = argv[2];
  if (dir.back() != '/') dir += '/';
  const int count = argc > 3 ? std::atoi(argv[3]) : 0;
  if (what == "make-index") return MakeIndex(dir, count);
  if (what == "find") return Find(dir, count);
  if (what == "make-mailbox") return MakeMailbox(dir, count);
  if (what == "rewrite") return Rewrite(dir);
  return 2;
}
