// What the date and property commands do once the host has rebuilt the index of the folder they changed:
// the edited mail is selected again and takes the place of the current history entry.
#pragma once

#include <string>

#include "tools/tool_frame.h"

namespace retracer {

// Selects the edited mail in the rebuilt list and puts it, read again, in place of the current history
// entry (appended when the history is empty). A list sorted by a column the edit changed (the date, the
// size) may show the mail at another row now, so the mail is looked for by its entry in the rebuilt index:
// the one with `messageId` at `offset`, where the rewrite left it. Without such an entry the row
// `fallbackRow` is selected. Run again after an abandoned change, it brings back the mail as it was.
void SelectEditedMailAgain(ToolContext& context, const SelectedMail& mail, int32_t offset,
                           const std::string& messageId, int fallbackRow);

}  // namespace retracer
