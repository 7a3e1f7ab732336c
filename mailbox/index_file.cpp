// Parsing of the host's index lines and the lookup of a mail in an index file.
#include "mailbox/index_file.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/code_page.h"
#include "core/file_ops.h"
#include "core/text.h"

namespace retracer {
namespace {

// Separates the fields of a line; ExpandDeltaText also ends a token on it, like kToken, and
// appends it to the previous value before reading offsets into it.
constexpr char kField = '\x02';
constexpr char kToken = '\x01';
constexpr char kDelta = '\x03';

// A rebuilt text never grows past this: each line may copy the previous one several times, so a damaged
// index could otherwise double the text from line to line.
constexpr size_t kMaxExpandedText = 64 * 1024;

// Appends without passing the limit and without cutting a double-byte character.
void AppendLimited(std::string& out, std::string_view text) {
  // Once the limit is reached, every later append is dropped whole.
  if (out.size() >= kMaxExpandedText) return;
  const size_t room = kMaxExpandedText - out.size();
  // The cut falls at or before `room`: with room 5 and bytes 4 and 5 forming one double-byte
  // character, only 4 bytes are kept, so the text stays under the limit.
  if (text.size() > room) text = text.substr(0, SystemCodePage().CharBoundaryAtOrBefore(text, room));
  out.append(text);
}

std::string TextField(std::string_view raw, const std::string& previous) {
  // A field that starts with 0x03 is rebuilt from the same field of the line before; any other
  // field is taken as it stands, trimmed.
  if (!raw.empty() && raw[0] == kDelta) return ExpandDeltaText(raw, previous);
  return std::string(Trim(raw));
}

// Fields 7 and 8 are not compressed: 0x03 just repeats the previous line's value.
std::string RepeatField(std::string_view raw, const std::string& previous) {
  if (!raw.empty() && raw[0] == kDelta) return previous;
  return std::string(Trim(raw));
}

// Seconds after 1970 as the host writes them; the file may hold them beyond 2^31 as unsigned text.
int32_t StampField(std::string_view raw) {
  const std::optional<int64_t> v = ParseDecimal(raw);
  // Values from INT32_MIN to UINT32_MAX are kept and anything else, including non-numbers, becomes
  // 0. For example, 3000000000 is stored as -1294967296, and the uint32_t cast in ParseIndexLine
  // gives 3000000000 back.
  if (!v || *v < INT32_MIN || *v > static_cast<int64_t>(UINT32_MAX)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(*v));
}

// Field 0: digits only (blanks around them trimmed), at most 2^31-1.
int32_t OffsetField(std::string_view raw) {
  const std::string_view digits = Trim(raw);
  // Ten digits can reach at most 9999999999, so the int64_t sum below cannot overflow. An eleventh
  // character, even a leading zero, makes the field invalid.
  if (digits.empty() || digits.size() > 10) return kOffsetInvalid;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kOffsetInvalid;
    value = value * 10 + (c - '0');
  }
  // 2147483648 passes the digit checks but is rejected here.
  return value > INT32_MAX ? kOffsetInvalid : static_cast<int32_t>(value);
}

}  // namespace

std::string ExpandDeltaText(std::string_view encoded, std::string_view previous) {
  std::string prev(previous);
  prev += kField;
  std::string out;
  std::string token;
  // The role cycles keep → literal → skip, and each separator moves it one step. With previous
  // "abcdefgh", the tokens 3, X, 5 give "abc", then "X", then the previous value again from 'g'
  // on.
  int role = 0;  // 0 keep, 1 literal, 2 skip
  const auto apply = [&] {
    const std::optional<int64_t> n = ParseDecimal(token);
    switch (role) {
      case 0: {
        // A keep token that is not a number copies the whole previous value. A negative number
        // copies nothing.
        const size_t k = n ? static_cast<size_t>(std::clamp<int64_t>(*n, 0, static_cast<int64_t>(prev.size())))
                           : prev.size();
        AppendLimited(out, std::string_view(prev).substr(0, k));
        break;
      }
      case 1:
        AppendLimited(out, token);
        break;
      default: {
        // S counts from 0: the previous value resumes after its byte S.
        const size_t s =
            n ? static_cast<size_t>(std::clamp<int64_t>(*n + 1, 0, static_cast<int64_t>(prev.size()))) : 0;
        AppendLimited(out, std::string_view(prev).substr(s));
        break;
      }
    }
  };
  const auto handle = [&](char c) {
    if (c == kToken || c == kField) {
      apply();
      token.clear();
      role = (role + 1) % 3;
    } else if (c == kDelta) {
      role = 0;
    } else if (token.size() < kMaxExpandedText) {
      token.push_back(c);
    }
  };
  for (const char c : encoded) handle(c);
  // The final separator flushes the last token, which has no 0x01 after it.
  handle(kField);
  return std::string(Trim(out));
}

bool ParseIndexLine(std::string_view line, const TBeckyIdxFormat& previous, TBeckyIdxFormat& entry,
                    const TimeZoneInfo& zone) {
  // Split from the right: field 0 keeps whatever lies left of the eleventh separator.
  std::array<std::string_view, 12> f{};
  std::string_view rest = line;
  // Example: for "a\x02b", f[11] is "b" and f[10] is "a". Fields 0 to 9 stay empty, so the Offset
  // comes out as kOffsetInvalid.
  for (int i = 11; i >= 0; --i) {
    if (i == 0) {
      f[0] = rest;
      break;
    }
    const size_t p = rest.rfind(kField);
    if (p == std::string_view::npos) {
      f[i] = rest;
      break;
    }
    f[i] = rest.substr(p + 1);
    rest = rest.substr(0, p);
  }

  entry.Value11 = DecimalOrZero(f[11]);
  entry.Value10 = DecimalOrZero(f[10]);
  entry.Size = DecimalOrZero(f[9]);
  entry.Text8 = RepeatField(f[8], previous.Text8);
  entry.ParentId = RepeatField(f[7], previous.ParentId);
  entry.MessageId = std::string(Trim(f[6]));
  entry.RFlag = f[5] == "R";
  entry.DateStamp = StampField(f[4]);
  // Casting back to unsigned recovers stamps past 2^31 that StampField stored as negative values.
  const std::optional<DateTime> date = IndexTimeToLocal(zone, static_cast<uint32_t>(entry.DateStamp));
  if (!date) {
    entry.MessageId.clear();
    return false;
  }
  entry.Date = *date;
  entry.Subject = TextField(f[3], previous.Subject);
  entry.Text2 = TextField(f[2], previous.Text2);
  entry.Text1 = TextField(f[1], previous.Text1);
  entry.Offset = OffsetField(f[0]);
  return true;
}

Status LookUpMailInIndex(const IndexLookupContext& context, const std::string& IndexPath, const std::string& ListDate,
                         int32_t Size, const std::string& SubjectText, const std::string& WantedId,
                         TBeckyIdxFormat& Current, TBeckyIdxFormat& Target) {
  // Each failure before reading leaves Target.Offset at kIndexUnusable and returns kIndexUnusable.
  if (IndexPath.empty() || !fs::IsFile(IndexPath)) {
    Target.Offset = kIndexUnusable;
    return Status(StatusCode::kIndexUnusable);
  }
  const std::string copy = fs::TempDirectory() + kTempIndexName;
  if (const Status copied = fs::CopyReplace(IndexPath, copy); !copied) {
    Target.Offset = kIndexUnusable;
    return Status(StatusCode::kIndexUnusable, copied.osError());
  }
  Status opened;
  std::unique_ptr<ByteSource> source = FileMailboxStorage().OpenRead(copy, opened);
  if (!source) {
    Target.Offset = kIndexUnusable;
    return Status(StatusCode::kIndexUnusable, opened.osError());
  }

  // Every candidate must have the row's size. The list date text is compared when it is given, and
  // the subject only when it is not.
  const auto matchesRow = [&](const TBeckyIdxFormat& e) {
    if (e.Size != Size) return false;
    if (!ListDate.empty()) return context.dates.FormatListDate(e.Date) == ListDate;
    return BeginsWith(SubjectText, e.Subject);
  };

  Target.Offset = kMailNotFound;
  // Both the stop test and the final kRefused test read Current.MessageId, so a value left over
  // from an earlier call must not count.
  Current.MessageId.clear();
  BufferedReader reader(*source, 256 * 16);
  TBeckyIdxFormat previous;
  TBeckyIdxFormat entry;
  bool found = false;
  while (!reader.AtEnd()) {
    const std::string line = ReadCrLfLine(reader);
    if (reader.Failed()) break;
    ParseIndexLine(line, previous, entry, context.zone);
    if (WantedId.empty()) {
      found = matchesRow(entry);
    } else {
      // One line can be both entries. Target is set first, so Current.Offset then becomes
      // kMailNotFound.
      if (entry.MessageId == WantedId) Target = entry;
      if (matchesRow(entry)) {
        Current = entry;
        if (Target.Offset != kMailNotFound) Current.Offset = kMailNotFound;
      }
      // A Target whose Offset is kOffsetInvalid never ends the loop. A later line with the same
      // Message-Id still replaces it.
      found = !Current.MessageId.empty() && Target.Offset >= 0;
    }
    if (found) break;
    // Only lines that do not end the search become `previous`, so each compressed field expands
    // against the line just before it.
    previous = entry;
  }
  // A read error takes precedence over anything found so far, even though Target and Current may
  // already be filled.
  if (source->Failed()) return source->Error();
  // This covers the search with no Message-Id, where the first match itself becomes Target.
  if (found && Target.Offset == kMailNotFound) Target = entry;
  if (Target.Offset == kMailNotFound) return Status(StatusCode::kMailNotFound);
  if (Target.Offset == kOffsetInvalid || (!Current.MessageId.empty() && Current.Offset == kOffsetInvalid))
    return Status(StatusCode::kRefused);
  return Status::Ok();
}

void FindMailInIndex(const IndexLookupContext& context, const std::string& IndexPath, const std::string& ListDate,
                     int32_t Size, const std::string& SubjectText, const std::string& WantedId,
                     TBeckyIdxFormat& Current, TBeckyIdxFormat& Target) {
  const Status status = LookUpMailInIndex(context, IndexPath, ListDate, Size, SubjectText, WantedId, Current, Target);
  const StatusCode code = status.code();
  // Only these four outcomes return quietly, with Target.Offset telling them apart. Any other
  // status is a read or copy error and is thrown.
  if (code != StatusCode::kOk && code != StatusCode::kIndexUnusable && code != StatusCode::kMailNotFound &&
      code != StatusCode::kRefused)
    throw std::runtime_error("Cannot read the index file " + IndexPath);
}

bool ForEachIndexEntry(const TimeZoneInfo& zone, const std::string& IndexPath,
                       const std::function<bool(const TBeckyIdxFormat&)>& visit) {
  if (IndexPath.empty() || !fs::IsFile(IndexPath)) return false;
  const std::string copy = fs::TempDirectory() + kTempIndexName;
  if (!fs::CopyReplace(IndexPath, copy)) return false;
  Status opened;
  std::unique_ptr<ByteSource> source = FileMailboxStorage().OpenRead(copy, opened);
  if (!source) return false;
  BufferedReader reader(*source, 256 * 16);
  TBeckyIdxFormat previous;
  TBeckyIdxFormat entry;
  while (!reader.AtEnd()) {
    const std::string line = ReadCrLfLine(reader);
    if (reader.Failed()) break;
    ParseIndexLine(line, previous, entry, zone);
    // Stopping early through `visit` still counts as success.
    if (!visit(entry)) break;
    previous = entry;
  }
  // A read error throws even after some entries have been visited.
  if (source->Failed()) throw std::runtime_error("Cannot read the index file " + IndexPath);
  return true;
}

TBeckyIdxFormat FindMailInIndex(const IndexLookupContext& context, const std::string& IndexPath,
                                const std::string& ListDate, int32_t Size, const std::string& SubjectText) {
  TBeckyIdxFormat current;
  TBeckyIdxFormat target;
  // An empty Message-Id selects the first-match search, and `current` is thrown away.
  FindMailInIndex(context, IndexPath, ListDate, Size, SubjectText, std::string(), current, target);
  return target;
}

}  // namespace retracer
