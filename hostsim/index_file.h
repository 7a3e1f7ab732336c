// The stand-in's index files: one text line per message of a mailbox, built from the message headers, and
// the host's stored-time arithmetic that the index and the mail list share.
//
// The line: 12 fields separated by the byte 0x02, CR LF at the end.
//   0  Offset     decimal byte offset of the message's "From:" line in the mailbox
//   1  From       the From field, encoded words decoded into the host's code page
//   2  To         the To field, decoded the same way (readers do not use it)
//   3  Subject    the Subject field, decoded
//   4  DateStamp  decimal seconds; StoredToLocal() of it is the local time the mail list shows (0: no date)
//   5  read mark  "R" when the mail has been read, else empty
//   6  MessageId  the first "<...>" of Message-Id (its first word when it has no brackets)
//   7  ParentId   the first "<...>" of In-Reply-To, else the last one of References (see mail_text.h)
//   8  thread top the first "<...>" of References (readers do not use it)
//   9  Size       decimal byte length of the message, up to the next message's "From:" line
//  10  colour * 10 + priority: X-Becky-Color (decimal, 0 unless it is a colour up to 0xFFFFFF), X-Priority
//      (its leading number, 9 at most; 0 when absent)
//  11  resent * 10 + replied: X-Becky-Resent and X-Becky-Reply, each 1 when its leading number is above 0
// Texts are cleaned (bytes below 0x20 become blanks, ends trimmed), so no field can hold a separator.
//
// Compressed forms, so readers meet them on ordinary files:
//   fields 1-3: a value equal to the previous line's is written as the single byte 0x03; a value that shares
//     a start and an end with it as 0x03 K 0x01 middle 0x01 S (keep K bytes of the previous value, insert the
//     middle, resume the previous value after its byte S, counted from 0), when that is shorter;
//   fields 7-8: a non-empty value equal to the previous line's is written as the single byte 0x03.
// The first line of the file is a header line without separators ("HostSim index 1"); the line after it
// compresses against empty values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

// The parts of the system's time-zone record that the host's arithmetic uses (minutes; UTC = local + bias).
struct ZoneRule {
  int year = 0;   // 0: `day` is the week of the month (1-4, 5 = last) and `weekday` the day (0 = Sunday)
  int month = 0;  // 0: the zone has no daylight saving
  int weekday = 0;
  int day = 0;
};
struct HostZone {
  int bias = 0;
  int daylightBias = 0;
  ZoneRule daylightStart;  // the system's DaylightDate
  ZoneRule standardStart;  // the system's StandardDate
};

// Local seconds since 1970-01-01 00:00 of a stored time, by the host's rule: |Bias| div 30 hours east (or
// west) of the stamp, plus the daylight correction of the day it falls on. Empty when the zone offset
// reaches 24 hours (|Bias| >= 720): the host's rule fails there.
std::optional<int64_t> StoredToLocal(const HostZone& zone, uint32_t stamp);
// The stored time whose StoredToLocal is `local`. Around a daylight change some local times have no stamp
// that gives them back; then the stamp of the standard-time reading is given and StoredToLocal of it differs
// by the daylight bias. Empty when the zone offset fails or the time does not fit in 32 bits.
std::optional<uint32_t> LocalToStored(const HostZone& zone, int64_t local);
// The daylight correction in seconds of a local time (whole transition days belong to the new period).
int64_t DaylightCorrection(const HostZone& zone, int64_t local);

// One message's index entry, its texts already decoded and cleaned.
struct IndexEntry {
  uint32_t offset = 0;
  std::string from, to, subject;
  uint32_t dateStamp = 0;
  bool read = false;
  std::string messageId, parentId, threadTop;
  uint32_t size = 0;
  uint32_t value10 = 0, value11 = 0;
};

// The whole index file text.
std::string BuildIndexFile(const std::vector<IndexEntry>& entries);

// Field 1-3 compression of `value` against `previous` (both cleaned); the literal value when no shorter form
// exists.
std::string CompressText(const std::string& previous, const std::string& value);

}  // namespace hostsim
