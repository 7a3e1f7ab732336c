// What every command on the host's mail runs inside: the guarded frame around a run (the host held off,
// undone on every way out), the mail the user selected and its index entry, the program's message boxes,
// and the apply, abandon and undo steps around the mailbox engine's exchange.
#pragma once

#include <optional>
#include <string>

#include "core/prompts.h"
#include "core/status.h"
#include "host/host_view.h"
#include "mailbox/host_edit.h"
#include "mailbox/index_file.h"
#include "tools/tool_context.h"

namespace retracer {

// ---- Messages ----

// A numbered message in the program's error box ("Error - Retracer", error icon), with `suffix` after the
// text (the index path of 65309); a help context above 0 adds a Help button. The program's prompts hold
// the modal flag (FModalActive) while the box is up.
void ShowToolError(ToolContext& context, unsigned textId, int helpContext = 0, const std::string& suffix = {});
// A question in the program's confirm box ("Confirm - Retracer"); the button pressed (kIdYes, kIdNo,
// kIdCancel). Yes/No with No as the default unless `flags` says otherwise.
int AskTool(ToolContext& context, const std::string& text, int helpContext,
            unsigned flags = kMbYesNo | kMbIconQuestion | kMbDefButton2);

// ---- The selected mail ----

// The mail the user has selected in the host: the folder and row last observed (FLastFolderItem,
// FLastMailIndex) and what the list and the header pane show of it.
struct SelectedMail {
  TreeItem folderItem = 0;
  std::string folderPath;     // GetFolderPath of folderItem
  int row = -1;               // FLastMailIndex
  std::string listKey;        // date column + "@" + size column
  std::string listDate;       // the list key before its first "@"
  int32_t size = 0;           // the number after it (0 when it is not a number)
  std::string headerSubject;  // the header pane's subject
  std::string subjectColumn;  // the row's subject column
  std::string headerDate;     // the header pane's date
};

// Nothing when no row is focused (FLastMailIndex below 0) or the folder cannot be read.
std::optional<SelectedMail> ReadSelectedMail(ToolContext& context);

// The list date before the first "@" of a list key and the size after it.
void SplitListKey(const std::string& listKey, std::string& listDate, int32_t& size);

// The path of a folder's "idx" or "mbx" file; empty when it is missing or read-only. For the outbox the
// host is asked to rebuild its index first.
std::string ToolFilePath(ToolContext& context, const std::string& folderPath, const char* ext);

// The mail's entry in its folder's index (FindMailInIndex). With `wantedId` empty, Target is the selected
// mail; otherwise Target is the entry with that Message-Id and Current the selected mail.
struct MailLookup {
  std::string indexPath;
  TBeckyIdxFormat Current;
  TBeckyIdxFormat Target;
  Status status;  // kOk, kIndexUnusable, kMailNotFound, kRefused (an entry without a usable offset), a read error
};
// Never throws: an index that cannot be read counts as unusable (Target.Offset kIndexUnusable).
MailLookup LookUpMail(ToolContext& context, const std::string& folderPath, const SelectedMail& mail,
                      const std::string& wantedId = {});
// Shows 65308 (not found), 65340 (an entry without a usable offset) or 65309 with the index path after
// `separator` (index missing or unusable) and returns true; false (nothing shown) when the lookup succeeded.
bool ReportLookupFailure(ToolContext& context, const MailLookup& lookup, const char* separator = "\n");

// ---- The frame ----

// One run of a command on the host's mail. The constructor runs BeginHostEdit (receive-cancel on, our
// buttons and the host's MDI window disabled); the destructor runs EndHostEdit on every way out, an
// exception included, and should one of its steps fail, re-enables the MDI window and turns the
// receive-cancel switch off on their own. Only a run that called Finish() gives the focus back to our window.
// How a run shows itself. kHostEdit: the hourglass from the start, and the host's main window brought to
// the foreground at the end (the thread tools). kStayPut: no hourglass until the command shows one
// (ShowBusyCursor), and the foreground left where it is (the date and property commands).
enum class ToolRunStyle { kHostEdit, kStayPut };

class ToolRun {
 public:
  explicit ToolRun(ToolContext& context, ToolRunStyle style = ToolRunStyle::kHostEdit);
  ~ToolRun();
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;

  ToolContext& context() { return context_; }
  // The normal end of the run.
  void Finish() { normal_ = true; }
  // The hourglass from here to the end of the run.
  void ShowBusyCursor() { context_.hostEdit.ShowBusyCursor(true); }

  // When the host transfers mail: shows `messageId` (with `helpContext`) and returns true.
  bool RefuseWhileReceiving(unsigned messageId, int helpContext);
  // Has the host finish its own work before its files are read.
  void SendPreEditCommand() { context_.editor.SendPreEditCommand(); }
  void Log(const std::string& line) { context_.hostEdit.AddLogLine(line); }
  // The host takes its own timer and command messages again before the run ends: for a run that has read
  // and written all it needs and only selects a mail now (the host may fill its list from a timer).
  void EndReceiveCancel() { context_.hostEdit.ChangeBeckyReceiveCancel(false); }

  // The rewrite of the mail at `entry` in `mbxPath` (mailbox engine); 0 when the new text stands complete
  // in the backup. A failure to open the files throws, as the engine does.
  int32_t Rewrite(const std::string& mbxPath, const TBeckyIdxFormat& entry, const std::string& value, int mode);
  // The same with the reason of a failure (ToolMessageFor in mailbox/rewrite.h picks the message). Pass the
  // whole entry as the lookup gave it: the engine checks that the message at its offset is that mail.
  Status RewriteHeader(const std::string& mbxPath, const TBeckyIdxFormat& entry, const std::string& value, int mode) {
    return context_.editor.RewriteHeader(mbxPath, entry, value, mode);
  }
  // After a rewrite returned 0: undo is offered on `mbxPath`; unless the host is receiving (then
  // `receivingMessageId` is shown and the new text waits in the backup for the undo item), mailbox and
  // backup are exchanged, `traceAfterExchange` (when not empty) goes to the trace, and the host rebuilds the
  // folder's index.
  ApplyResult Apply(const std::string& mbxPath, unsigned receivingMessageId,
                    const std::string& traceAfterExchange = {});
  // The answer Yes to "Abandon the change?": exchanges back, rebuilds the index, shows the current history
  // entry again and withdraws the undo offer.
  void Abandon() { context_.editor.AbandonChange(); }

 private:
  void EndAfterFailure();

  ToolContext& context_;
  const ToolRunStyle style_;
  bool normal_ = false;
};

// The undo menu item (RepairTPop): the abandon steps without a question (the mailbox engine holds the host
// off around them and refuses while it receives). While the new text still waits in the backup (the host was
// receiving at the exchange), this is what puts it into effect.
void UndoLastRewrite(ToolContext& context);

}  // namespace retracer
