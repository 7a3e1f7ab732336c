// The comparison of a mailbox with its rewritten copy, streamed: only the one header is held.
#include "tools/rewrite_check.h"

#include <algorithm>
#include <memory>

#include "core/text.h"
#include "mailbox/byte_stream.h"

namespace retracer {
namespace {

// A header larger than this is no header the rewrite handled; the check refuses it.
constexpr size_t kMaxHeaderBytes = 4 * 1024 * 1024;

// Reads one line up to its LF (the LF and a CR before it removed); false at the end of the file.
bool ReadLine(BufferedReader& in, std::string& line, size_t& budget) {
  line.clear();
  if (in.AtEnd()) return false;
  char c;
  while (in.Read(&c, 1) == 1) {
    if (c == '\n') break;
    line += c;
    if (line.size() > budget) return false;
  }
  budget -= std::min(budget, line.size());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The header's fields (first line and continuation lines joined by LF) whose names are not in `skip`.
bool ReadHeaderFields(BufferedReader& in, const std::vector<std::string>& skip, std::vector<std::string>& fields) {
  size_t budget = kMaxHeaderBytes;
  std::string line;
  bool first = true;
  bool skipping = false;
  while (ReadLine(in, line, budget)) {
    if (line.empty() && !first) return true;
    const bool continuation = !first && (line[0] == ' ' || line[0] == '\t');
    first = false;
    if (continuation) {
      if (!skipping && !fields.empty()) fields.back() += "\n" + line;
      continue;
    }
    const size_t colon = line.find(':');
    const std::string name = colon == std::string::npos ? std::string() : LowerAscii(TrimRight(line.substr(0, colon)));
    skipping = std::find(skip.begin(), skip.end(), name) != skip.end();
    if (!skipping) fields.push_back(line);
  }
  return !in.Failed() && budget > 0;
}

bool SameBytes(BufferedReader& a, BufferedReader& b, uint64_t n) {
  char x[4096], y[4096];
  while (n > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(n, sizeof x));
    const size_t got = a.Read(x, want);
    if (b.Read(y, want) != got || !std::equal(x, x + got, y)) return false;
    if (got < want) return true;  // both ended
    n -= got;
  }
  return true;
}

}  // namespace

bool RewriteKeepsTheRest(const std::string& oldPath, const std::string& newPath, uint64_t offset,
                         const std::vector<std::string>& changedFields) {
  MailboxStorage& storage = FileMailboxStorage();
  Status status;
  std::unique_ptr<ByteSource> oldFile = storage.OpenRead(oldPath, status);
  std::unique_ptr<ByteSource> newFile = storage.OpenRead(newPath, status);
  if (!oldFile || !newFile) return false;
  BufferedReader a(*oldFile), b(*newFile);
  if (!SameBytes(a, b, offset)) return false;
  if (a.Position() != offset) return false;  // the old file ends before the message
  std::vector<std::string> oldFields, newFields;
  if (!ReadHeaderFields(a, changedFields, oldFields) || !ReadHeaderFields(b, changedFields, newFields)) return false;
  if (oldFields != newFields) return false;
  if (!SameBytes(a, b, UINT64_MAX)) return false;
  return a.AtEnd() && b.AtEnd() && !a.Failed() && !b.Failed();
}

}  // namespace retracer
