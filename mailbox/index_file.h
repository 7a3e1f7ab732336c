// The host's index files: one text line per mail, its compressed text fields, and the lookup of a mail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/status.h"
#include "core/zone_time.h"
#include "host/list_date.h"
#include "mailbox/byte_stream.h"

namespace retracer {

// One parsed index line. `Offset` doubles as the status of a lookup.
struct TBeckyIdxFormat {
  int32_t Offset = 0;  // -2: the index cannot be used; -1: the mail was not found; else the message's offset
  std::string Text1;   // the sender as the host stores it
  std::string Text2;
  std::string Subject;
  DateTime Date = 0;  // local date-time of DateStamp
  int32_t DateStamp = 0;
  bool RFlag = false;
  std::string MessageId;
  std::string ParentId;  // Message-Id of the parent; empty when the mail refers to none
  std::string Text8;
  int32_t Size = 0;
  int32_t Value10 = 0;  // colour * 10 + priority
  int32_t Value11 = 0;  // resent * 10 + replied
  std::string ListKey;  // never read from the file; the thread correction keeps its mark's list key here

  friend bool operator==(const TBeckyIdxFormat&, const TBeckyIdxFormat&) = default;
};

inline constexpr int32_t kIndexUnusable = -2;
inline constexpr int32_t kMailNotFound = -1;
// The Offset of an entry whose field 0 is not a plain decimal number from 0 to 2^31-1 (damaged digits, a
// missing field, or fields shifted by a stray separator): such an entry names no place in the mailbox.
inline constexpr int32_t kOffsetInvalid = -3;

// Rebuilds a text field that begins with 0x03 from the same field of the line before: tokens ended by 0x01
// take turns to keep the first K bytes of the previous value, insert themselves, and resume the previous
// value after its byte S (counted from 0).
std::string ExpandDeltaText(std::string_view encoded, std::string_view previous);

// Fills `entry` (all but ListKey) from one index line (Offset kOffsetInvalid when field 0 is not an offset), expanding the compressed fields against `previous`.
// The fields are taken from the last to the first; when the zone makes the time conversion fail, parsing
// stops there: MessageId is emptied and the fields before the time keep what `entry` held. Returns false
// in that case.
bool ParseIndexLine(std::string_view line, const TBeckyIdxFormat& previous, TBeckyIdxFormat& entry,
                    const TimeZoneInfo& zone);

// What a lookup needs besides the index: the zone of the stored times and the list's date format.
struct IndexLookupContext {
  const TimeZoneInfo& zone;
  const ListDateFormatter& dates;
};

// Looks for the mail shown in a list row (same size, and the same list date text, or when `listDate` is
// empty a stored subject that begins `subjectText`). With `wantedId` empty the first such mail is returned
// in `target` and `current` is left alone. Otherwise `target` gets the entry with that Message-Id and
// `current` the mail; `current.Offset` is -1 when the Message-Id entry comes first. `target.Offset` is -2
// when the index is missing or cannot be copied, -1 when nothing was found. The index is read from a copy,
// "TEMPIDX.IDX" in the temporary folder, so the file the host holds is never read. A read error throws
// std::runtime_error.
void FindMailInIndex(const IndexLookupContext& context, const std::string& IndexPath, const std::string& ListDate,
                     int32_t Size, const std::string& SubjectText, const std::string& WantedId,
                     TBeckyIdxFormat& Current, TBeckyIdxFormat& Target);

// FindMailInIndex without exceptions: kOk when the lookup is over with the entries filled as above;
// kIndexUnusable (Target.Offset -2), kMailNotFound (Target.Offset -1), kRefused when an entry it returns
// (Target, or Current with a Message-Id) has no usable offset (kOffsetInvalid), or the error of reading the
// copy (kIoError and the like).
Status LookUpMailInIndex(const IndexLookupContext& context, const std::string& IndexPath, const std::string& ListDate,
                         int32_t Size, const std::string& SubjectText, const std::string& WantedId,
                         TBeckyIdxFormat& Current, TBeckyIdxFormat& Target);

// The first form: the mail alone.
TBeckyIdxFormat FindMailInIndex(const IndexLookupContext& context, const std::string& IndexPath,
                                const std::string& ListDate, int32_t Size, const std::string& SubjectText);

// Every entry of an index, read from the private copy as the lookup reads it, in file order; `visit` returns
// false to stop. False when the index is missing or cannot be copied. A read error throws
// std::runtime_error.
bool ForEachIndexEntry(const TimeZoneInfo& zone, const std::string& IndexPath,
                       const std::function<bool(const TBeckyIdxFormat&)>& visit);

// The name of the private copy in the temporary folder.
inline constexpr char kTempIndexName[] = "TEMPIDX.IDX";

}  // namespace retracer
