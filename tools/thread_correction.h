// Thread correction: a mail the host threaded wrongly is marked, then connected under the mail selected
// next (its In-Reply-To and References then name that mail's Message-Id), or made the top of its own thread.
// The mark lives here; the main window shows it on the Thread Repair button and its menu.
#pragma once

#include "mailbox/index_file.h"
#include "tools/tool_context.h"

namespace retracer {

class ThreadCorrection {
 public:
  explicit ThreadCorrection(ToolContext& context) : context_(context) {}

  // One run: marks the selected mail, or connects the marked mail under the selected one.
  void ThreadButtonClick();
  // Selects the marked mail again (through the history).
  void JumpTPopClick();

  bool Marked() const { return !FMarkedMail.MessageId.empty(); }
  const TBeckyIdxFormat& MarkedMail() const { return FMarkedMail; }
  // Ends the mark (a run ended, or the folder changed).
  void ClearMark() { FMarkedMail.MessageId.clear(); }

 private:
  ToolContext& context_;
  // The marked mail's index entry, with the list row's key and subject column; marked while its
  // Message-Id is not empty.
  TBeckyIdxFormat FMarkedMail;
};

}  // namespace retracer
