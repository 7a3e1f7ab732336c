// Thread correction: the mark step and the connect step, run inside the tool frame.
#include "tools/thread_correction.h"

#include <stdexcept>

#include "app/settings.h"
#include "core/file_ops.h"
#include "core/text.h"
#include "host/readers.h"
#include "mailbox/exchange.h"
#include "mailbox/file_stamp.h"
#include "mailbox/rewrite.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"
#include "tools/rewrite_check.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

// Help contexts of the questions and messages.
constexpr int kHelpHasReference = 43;
constexpr int kHelpNewer = 44;
constexpr int kHelpConfirm = 45;
constexpr int kHelpInternal = 46;
constexpr int kHelpAbandon = 47;

MailRef HistoryEntryOf(const std::string& folderPath, const TBeckyIdxFormat& marked) {
  MailRef m;
  m.Folder = folderPath;
  m.ItemParam = -1;
  m.ListKey = marked.ListKey;
  m.Subject = marked.Subject;
  return m;
}

}  // namespace

void ThreadCorrection::ThreadButtonClick() {
  ToolRun run(context_);
  if (run.RefuseWhileReceiving(IDS_THREAD_RECEIVING, kReceivingHelpContext)) return;
  run.SendPreEditCommand();

  const std::optional<SelectedMail> mail = ReadSelectedMail(context_);
  if (!mail || mail->headerDate.size() < 3) return;
  run.Log("->" + mail->listDate + "," + std::to_string(mail->size));

  MailLookup lookup = LookUpMail(context_, mail->folderPath, *mail, FMarkedMail.MessageId);
  if (ReportLookupFailure(context_, lookup)) {
    ClearMark();
    return;
  }
  TBeckyIdxFormat& Current = lookup.Current;
  const TBeckyIdxFormat& Target = lookup.Target;
  if (Target.MessageId.empty()) {
    ShowToolError(context_, IDS_THREAD_NO_MESSAGE_ID);
    ClearMark();
    return;
  }

  int answer = kIdNo;
  if (!Marked()) {
    if (!Target.ParentId.empty()) {
      answer = AskTool(context_, context_.prompts.Text(IDS_THREAD_HAS_REFERENCE), kHelpHasReference,
                       kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
      if (answer == kIdCancel) return;
    }
    FMarkedMail = Target;
    FMarkedMail.ListKey = mail->listKey;
    FMarkedMail.Subject = mail->subjectColumn;
    run.Log(FMarkedMail.MessageId);
    if (answer != kIdYes) return;  // marked: the next run connects
    // Made the top of its own thread: the mail is rewritten without a parent.
    Current = Target;
    Current.MessageId.clear();
    Current.Offset = 0;
  }

  if (FMarkedMail.MessageId == Current.MessageId) {  // the marked mail itself is selected
    ClearMark();
    return;
  }
  if (Current.MessageId.empty() && answer != kIdYes) {
    ShowToolError(context_, IDS_THREAD_NO_MESSAGE_ID);
    ClearMark();
    return;
  }
  if (answer == kIdYes) ClearMark();
  if (!Current.MessageId.empty()) {
    Prompts& p = context_.prompts;
    int confirm = kIdYes;
    if (Current.Date > FMarkedMail.Date) {
      confirm = AskTool(context_, FormatText(p.Text(IDS_THREAD_NEWER), {Current.MessageId, FMarkedMail.MessageId}),
                        kHelpNewer);
    } else if (!context_.settings.UseThreadNoDialog) {
      confirm = AskTool(context_,
                        FormatText(p.Text(IDS_THREAD_CONFIRM_CONNECT), {Current.MessageId, FMarkedMail.MessageId}),
                        kHelpConfirm);
    }
    if (confirm != kIdYes) {
      ClearMark();
      return;
    }
  }

  History& history = context_.navigator.history();
  history.AppendHistory(HistoryEntryOf(mail->folderPath, FMarkedMail));

  // The new copy must differ from the old one in the two thread fields of this mail only.
  const std::string mbxPath = ToolFilePath(context_, mail->folderPath, "mbx");
  Status rewritten(StatusCode::kIoError);
  try {
    rewritten = run.RewriteHeader(mbxPath, Target, Current.MessageId, rmThread);
    if (rewritten.ok() && !RewriteKeepsTheRest(mbxPath, fs::ChangeExtension(mbxPath, kBackupExtension),
                                               static_cast<uint64_t>(Target.Offset), {"in-reply-to", "references"}))
      rewritten = Status(StatusCode::kIoError);
  } catch (const std::exception&) {
    rewritten = Status(StatusCode::kIoError);
  }
  if (!rewritten.ok()) {
    const int message = ToolMessageFor(rewritten, IDS_THREAD_INTERNAL_ERROR);
    ShowToolError(context_, static_cast<unsigned>(message), message == IDS_THREAD_INTERNAL_ERROR ? kHelpInternal : 0);
    ClearMark();
    return;
  }

  // The list shows the mail's size, which the two fields change: the history entry that the jump looks for
  // takes the new size, and gets the old one back should the change be abandoned.
  const int64_t growth = static_cast<int64_t>(StampOf(fs::ChangeExtension(mbxPath, kBackupExtension)).size) -
                         static_cast<int64_t>(StampOf(mbxPath).size);
  const auto entrySized = [&](int64_t size) {
    MailRef m = HistoryEntryOf(mail->folderPath, FMarkedMail);
    std::string date;
    int32_t oldSize = 0;
    SplitListKey(m.ListKey, date, oldSize);
    m.ListKey = date + "@" + std::to_string(size);
    return m;
  };
  std::string markedDate;
  int32_t markedSize = 0;
  SplitListKey(FMarkedMail.ListKey, markedDate, markedSize);

  if (run.Apply(mbxPath, IDS_THREAD_RECEIVING, "MBX Replace") != ApplyResult::kExchanged) {
    ClearMark();
    return;
  }
  // A mail now placed before its parent: the host puts the mailbox in thread order.
  if (Current.Offset < 0) context_.editor.ReloadHostIndex(true);

  history.InvalidateItemParams();
  history.RefreshCurrent(entrySized(markedSize + growth));
  run.Log("Start Mail Move");
  if (history.Position() >= 0) context_.navigator.JumpTo(history.Slot(history.Position()));

  if (!context_.settings.UseThreadNoDialog &&
      AskTool(context_, context_.prompts.Text(IDS_THREAD_ABANDON), kHelpAbandon) == kIdYes) {
    history.RefreshCurrent(entrySized(markedSize));
    run.Abandon();
  }
  ClearMark();
  run.Finish();
}

void ThreadCorrection::JumpTPopClick() {
  if (!Marked()) return;
  Navigator& navigator = context_.navigator;
  const std::string folder = GetFolderPath(context_.view, navigator.jumpState().FLastFolderItem);
  navigator.history().AppendHistory(HistoryEntryOf(folder, FMarkedMail));
  navigator.JumpTo(navigator.history().Slot(navigator.history().Position()));
}

}  // namespace retracer
