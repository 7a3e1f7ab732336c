// The tool frame and the exchange, abandon and undo steps of the rewrite engine.
#include "mailbox/host_edit.h"

#include "core/file_ops.h"
#include "mailbox/data_folders.h"
#include "mailbox/exchange.h"
#include "mailbox/rewrite.h"
#include "resources/resource_ids.h"

namespace retracer {
namespace {

std::string BackupOf(const std::string& mbx) { return fs::ChangeExtension(mbx, kBackupExtension); }

}  // namespace

Status MailboxEditor::RewriteHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry,
                                    const std::string& Value, int Mode) {
  RewriteOptions options;
  options.storage = storage_;
  options.showMessage = [this](int id) { port_.ShowErrorMessage(id, 0); };
  rewrittenPath_.clear();
  const Status result = retracer::RewriteHeader(MbxPath, entry, Value, Mode, options);
  if (result.ok()) {
    rewrittenPath_ = MbxPath;
    rewrittenMailbox_ = StampOf(MbxPath);
    rewrittenBackup_ = StampOf(BackupOf(MbxPath));
  }
  return result;
}

void MailboxEditor::BeginHostEdit() {
  port_.ChangeBeckyReceiveCancel(true);
  port_.DisableButtons();
  port_.EnableHostMdiWindow(false);
  port_.PaintSystemPanel(false);
  port_.ShowBusyCursor(true);
}

void MailboxEditor::EndHostEdit(bool normalEnd) {
  port_.EnableHostMdiWindow(true);
  port_.BringHostToForeground();
  port_.UpdateButtons();
  port_.PaintSystemPanel(true);
  port_.ShowBusyCursor(false);
  port_.ChangeBeckyReceiveCancel(false);
  if (normalEnd) port_.FocusMainWindow();
}

void MailboxEditor::SendPreEditCommand() {
  port_.SendHostCommand(kHostCmdPreEdit);
  port_.ProcessMessages();
}

void MailboxEditor::ReloadHostIndex(bool Reorganize) {
  port_.AddLogLine(Reorganize ? "MBX Reorganize" : "IDX Reconstruct");
  // What the host does to the undo target on our own command is no foreign change: its new stamp counts.
  const bool tracked = !FUndoMailbox.empty() && StampOf(FUndoMailbox) == undoMailbox_;
  port_.SendHostCommand(Reorganize ? kHostCmdReorganize : kHostCmdRebuildIndex);
  if (tracked) undoMailbox_ = StampOf(FUndoMailbox);
}

ApplyResult MailboxEditor::ApplyRewrite(const std::string& MbxPath, int receivingMessageId) {
  // Any other backup (an older one after a failed rewrite, or one of another folder) holds text that is
  // not the change the user was shown: exchanging it would swap it into the mailbox.
  if (MbxPath.empty() || rewrittenPath_ != MbxPath) {
    port_.ShowErrorMessage(IDS_MBX_INTERNAL_ERROR, 0);
    return ApplyResult::kNotExchanged;
  }
  FUndoMailbox = MbxPath;
  port_.EnableUndo(true);
  undoMailbox_ = rewrittenMailbox_;
  undoBackup_ = rewrittenBackup_;
  rewrittenPath_.clear();
  if (port_.IsHostReceiving()) {
    port_.ShowErrorMessage(receivingMessageId, kReceivingHelpContext);
    return ApplyResult::kHostReceiving;
  }
  return ExchangeUndoTarget() ? ApplyResult::kExchanged : ApplyResult::kNotExchanged;
}

void MailboxEditor::AbandonChange() {
  if (!FUndoMailbox.empty()) ExchangeUndoTarget();
  ReloadHostIndex(false);
  port_.JumpToCurrentHistoryEntry();
  port_.EnableUndo(false);
}

void MailboxEditor::RepairMbxPopupClick() {
  HostEditScope frame(*this);
  if (port_.IsHostReceiving()) {
    port_.ShowErrorMessage(IDS_UNDO_RECEIVING, 0);
    return;
  }
  AbandonChange();
  frame.Finish();
}

bool MailboxEditor::ReportLeftExchange(Recovery recovery) {
  if (recovery != Recovery::kLeftAlone) return false;
  // The folder's mail before the exchange waits under the exchange name beside a mailbox the host created
  // anew: only the user can put the two together, and must be told where it is.
  port_.ShowErrorMessageForFile(IDS_MBX_EXCHANGE_LEFT, fs::ChangeExtension(FUndoMailbox, kExchangeExtension));
  return true;
}

bool MailboxEditor::ExchangeUndoTarget() {
  if (ReportLeftExchange(RecoverMailboxExchange(FUndoMailbox))) return false;
  // Mail the host added to the folder since (or a backup replaced meanwhile) would be swapped out of
  // sight by the exchange: refuse it then.
  if (StampOf(FUndoMailbox) != undoMailbox_ || StampOf(BackupOf(FUndoMailbox)) != undoBackup_) {
    port_.ShowErrorMessage(IDS_MBX_INTERNAL_ERROR, 0);
    return false;
  }
  if (!SwapMailboxBackup(FUndoMailbox)) {
    if (!ReportLeftExchange(RecoverMailboxExchange(FUndoMailbox))) port_.ShowErrorMessage(IDS_MBX_INTERNAL_ERROR, 0);
    return false;
  }
  // Renames keep size and write time, so the two stamps simply change places.
  std::swap(undoMailbox_, undoBackup_);
  return true;
}

}  // namespace retracer
