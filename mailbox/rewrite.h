// The rewrite of one message header: a full new copy of the mailbox, with that header changed, written
// under the folder's backup name. The mailbox itself is never written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/status.h"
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
  kRefused,    // a header line holds a CR or LF that does not end it: its lines cannot be told apart safely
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

// The new copy is written under this name beside the mailbox and becomes the backup only when complete.
inline constexpr char kNewBackupExtension[] = ".rbktmp";

// Writes the new copy of `MbxPath` under its ".rbk" name and puts it on the disk. Before anything is
// written, the message at `entry.Offset` must be the entry's: it starts with a "From:" line and carries the
// entry's Message-Id (when the entry has none: no Message-Id either, and the entry's subject where the
// header holds it as plain text). The copy is made under the ".rbktmp" name and replaces the backup only
// once it is complete, on the disk, and the mailbox did not change meanwhile; on any failure the backup
// stays as it was. The mailbox is never changed. Returns
//   kOk                         the new text stands complete in the backup;
//   kNoMailbox                  the path is empty or names no file;
//   kNotAMessage                no "From:" line at the offset;
//   kRefused                    a mode out of range, an offset that is not one (see kOffsetInvalid), a CR or
//                               LF in Value, a message that is not the entry's, or a header whose lines do
//                               not all end with CR LF;
//   kOpenFailed, kNotFound, kAccessDenied, ...   the mailbox or the new copy could not be opened;
//   kIoError, kDiskFull, ...    a read, write or rename failed, or the mailbox changed while it was copied
//                               (message 65284 is shown through options.showMessage).
Status RewriteHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value, int Mode,
                     const RewriteOptions& options = {});

// RewriteHeader with the result as the tools of the first version took it: 0 on success, -1 otherwise.
int32_t RewriteMailHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value,
                          int Mode, const RewriteOptions& options = {});

// The message a tool shows for a failed lookup or rewrite: the index and lookup messages (65309, 65308),
// 65340 for a refusal, and for everything else the tool's own internal-error message. 0 for kOk. (The
// rewrite shows 65284 itself for a read or write error in the copy, before the tool's message.)
int ToolMessageFor(const Status& status, int toolInternalError);

}  // namespace retracer
