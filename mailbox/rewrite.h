// The rewrite of one message header: a full new copy of the mailbox, with that header changed, written
// under the folder's backup name. The mailbox itself is never written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mailbox/byte_stream.h"
#include "mailbox/index_file.h"

namespace retracer {

enum RewriteMode : int {
  rmThread = 0,    // Value: the new parent's Message-Id; empty makes the mail a thread top
  rmDate = 1,      // Value: the text after "Date:"
  rmProperty = 2,  // Value: resent, reply, priority, color, Message-Id, joined by ","
};

// The five parts of an rmProperty value. The Message-Id is all that follows the fourth comma.
struct PropertyParts {
  std::string Resent;
  std::string Reply;
  std::string Priority;
  std::string Color;
  std::string MsgId;
};
PropertyParts SplitPropertyValue(std::string_view value);

enum class RewriteStatus {
  kDone,
  kNoMessage,  // the line at the offset is not a message's "From:" line
  kIoError,    // a read or a write failed
};

// Streams `in` (at its start) to `out`, changing the header of the message at `offset`. Header lines are
// handled one at a time, and a line is only looked at as far as its field name needs, so memory stays
// bounded whatever the mailbox holds.
RewriteStatus RewriteMessage(BufferedReader& in, ByteSink& out, uint64_t offset, std::string_view value,
                             RewriteMode mode);

struct RewriteOptions {
  MailboxStorage* storage = nullptr;  // the file system when null
  // Shows a numbered message of the string table (65284 on a read or write error).
  std::function<void(int messageId)> showMessage;
  size_t bufferSize = 64 * 1024;
};

// Writes the new copy of `MbxPath` to its ".rbk" name and puts it on the disk. 0 when it stands complete
// there; -1 when the mailbox is missing, the entry's offset is not at a message (both without a message,
// and without touching any file), or reading or writing failed (message 65284; the unfinished backup is
// removed). The mailbox is never changed.
int32_t RewriteMailHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value,
                          int Mode, const RewriteOptions& options = {});

}  // namespace retracer
