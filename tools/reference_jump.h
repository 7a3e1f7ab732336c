// Reference Jump: selects in the host the mail that the mail being read answers, found by the parent
// Message-Id of its index entry in the folder its reply-folder header names, in its own folder, or in the
// first account's sent folder.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tool_context.h"

namespace retracer {

// The value of the header field `name` of the message at `offset` (the text after its colon, trimmed), or
// empty. Only the header is read: the search ends at the first empty line. Continuation lines are not
// joined.
std::string ReadHeaderValue(const std::string& mbxPath, int64_t offset, const std::string& name);

// The header field that names the folder of a reply's parent (tree labels below the first top-level item).
inline constexpr char kReplyFolderField[] = "X-Becky-ReplyFolder";

class ReferenceJump {
 public:
  explicit ReferenceJump(ToolContext& context) : context_(context) {}

  // One jump to the parent of the selected mail.
  void ReferencePopupClick();

 private:
  ToolContext& context_;
};

}  // namespace retracer
