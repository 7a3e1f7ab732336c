// The stand-in's reading of mailbox text: where messages begin, their header fields, dates, ids and encoded
// words. Plain byte work, no Windows calls; charset conversion is handed in by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// One message of a mailbox file: the bytes [offset, offset + size).
struct MessageSpan {
  size_t offset = 0;
  size_t size = 0;
};

// Splits a mailbox into messages. A message begins at a line that starts with "From:" (any case): the first
// such line of the file, and after that every such line that stands in a message's body (the header runs to
// the first empty line, so a second "From:" field inside a header does not start a message). Bytes before
// the first message are a preamble that belongs to no message. Lines end with CR LF; a bare LF is accepted.
std::vector<MessageSpan> SplitMailbox(std::string_view mailbox, size_t* preambleSize = nullptr);

// The header of one message: its fields with continuation lines joined (the CR LF before a continuation
// line removed, its leading blank kept).
class MessageHeader {
 public:
  explicit MessageHeader(std::string_view message);
  // The value of the first field with this name (any case), leading blanks removed; empty when absent.
  std::string Field(std::string_view name) const;
  bool Has(std::string_view name) const;
  // The position just after the empty line that ends the header (the message size when it has none).
  size_t bodyOffset() const { return bodyOffset_; }

 private:
  struct Entry {
    std::string name;  // lower case
    std::string value;
  };
  std::vector<Entry> fields_;
  size_t bodyOffset_ = 0;
};

// Bytes below 0x20 become blanks and both ends are trimmed: index fields must never hold a separator byte.
std::string CleanFieldText(std::string_view text);

// The first "<...>" of a value, or its first blank-separated word when it has none (Message-Id).
std::string FirstMessageId(std::string_view value);
// In-Reply-To: its first "<...>"; without one, the value itself when it is a single word, else empty.
std::string InReplyToId(std::string_view value);
// References: its last "<...>", or its last word when it has none.
std::string LastReferenceId(std::string_view value);

// The leading decimal number of a value (blanks before it skipped); empty when there is none or it does not
// fit in 32 bits.
std::optional<uint32_t> LeadingNumber(std::string_view value);

// An RFC 2822 date ("Fri, 5 Mar 1999 10:20:30 +0900", with the obsolete forms: two-digit years, zone names,
// comments) as seconds since 1970-01-01 UTC; empty when it cannot be read. A missing zone counts as UTC.
std::optional<int64_t> ParseMailDate(std::string_view value);

// Turns RFC 2047 encoded words ("=?charset?B?...?=", "=?charset?Q?...?=") into text: `convert` gets the
// charset (lower case) and the decoded bytes and returns them in the host's code page, or nothing when it
// does not know the charset, in which case the word stays as it was. Blanks between two encoded words go.
using CharsetConverter = std::function<std::optional<std::string>(const std::string& charset, const std::string&)>;
std::string DecodeEncodedWords(std::string_view value, const CharsetConverter& convert);

// ISO-2022-JP bytes as Shift_JIS (CP932) bytes; escapes it does not know leave the bytes as they are.
std::string Iso2022JpToShiftJis(std::string_view jis);

// The order of a reorganised mailbox: file order, except that a message whose parent (the message whose
// Message-Id is its parent id, in the same mailbox) stands later waits until that parent has been placed.
// A ring of messages that are each other's parents is broken at its first message in file order.
std::vector<size_t> ParentFirstOrder(const std::vector<std::string>& messageIds,
                                     const std::vector<std::string>& parentIds);

// Days since 1970-01-01 of a calendar date, and back.
int64_t DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int* year, unsigned* month, unsigned* day);

}  // namespace hostsim
