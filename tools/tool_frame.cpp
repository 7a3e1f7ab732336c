// The frame of a command on the host's mail, the selected mail and its index entry, and the apply and undo
// steps.
#include "tools/tool_frame.h"

#include "core/text.h"
#include "host/jump.h"
#include "host/readers.h"
#include "mailbox/data_folders.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"

namespace retracer {

// ---- Messages ----

void ShowToolError(ToolContext& context, unsigned textId, int helpContext, const std::string& suffix) {
  Prompts& p = context.prompts;
  // The suffix follows the message text directly, for example a line break and the path of the
  // index.
  p.ShowMessageBox(p.Text(textId) + suffix, p.Text(IDS_ERROR_CAPTION), helpContext, kMbIconError);
}

int AskTool(ToolContext& context, const std::string& text, int helpContext, unsigned flags) {
  Prompts& p = context.prompts;
  // Returns the id of the button the user pressed, so callers compare it with kIdYes or kIdCancel.
  return p.ShowMessageBox(text, p.Text(IDS_CONFIRM_CAPTION2), helpContext, flags);
}

// ---- The selected mail ----

void SplitListKey(const std::string& listKey, std::string& listDate, int32_t& size) {
  // The key is split at its first '@': "x@1234" gives the date "x" and the size 1234. A key
  // without '@' becomes the whole date with size 0.
  const size_t at = listKey.find('@');
  if (at == std::string::npos) {
    listDate = listKey;
    size = 0;
    return;
  }
  listDate = listKey.substr(0, at);
  size = DecimalOrZero(std::string_view(listKey).substr(at + 1));
}

std::optional<SelectedMail> ReadSelectedMail(ToolContext& context) {
  const JumpState& state = context.navigator.jumpState();
  // With no mail row selected there is nothing to read.
  if (state.FLastMailIndex < 0) return std::nullopt;
  HostView& view = context.view;
  HostView::BufferHold hold(view);
  SelectedMail m;
  m.folderItem = state.FLastFolderItem;
  m.folderPath = GetFolderPath(view, m.folderItem);
  // A folder item without a path gives no selected mail.
  if (m.folderPath.empty()) return std::nullopt;
  m.row = state.FLastMailIndex;
  m.listKey = GetListKey(view, m.row);
  SplitListKey(m.listKey, m.listDate, m.size);
  m.headerSubject = GetHeaderSubject(view);
  m.subjectColumn = GetSubjectColumn(view, m.row);
  m.headerDate = GetHeaderDate(view);
  return m;
}

std::string ToolFilePath(ToolContext& context, const std::string& folderPath, const char* ext) {
  // The reload of the host index is handed over as a callback that MailboxFilePath may call.
  return MailboxFilePath(context.registry, folderPath, ext, [&context] { context.editor.ReloadHostIndex(false); });
}

MailLookup LookUpMail(ToolContext& context, const std::string& folderPath, const SelectedMail& mail,
                      const std::string& wantedId) {
  MailLookup lookup;
  lookup.indexPath = ToolFilePath(context, folderPath, "idx");
  const IndexLookupContext index{context.zone, context.listDates};
  lookup.status = LookUpMailInIndex(index, lookup.indexPath, mail.listDate, mail.size, mail.headerSubject, wantedId,
                                    lookup.Current, lookup.Target);
  // These four statuses leave Target as the index lookup set it. Any other status marks the offset
  // unusable, so callers that check only the offset still see a failure.
  switch (lookup.status.code()) {
    case StatusCode::kOk:
    case StatusCode::kMailNotFound:
    case StatusCode::kIndexUnusable:
    case StatusCode::kRefused: break;
    default: lookup.Target.Offset = kIndexUnusable;  // the copy of the index could not be read
  }
  return lookup;
}

bool ReportLookupFailure(ToolContext& context, const MailLookup& lookup, const char* separator) {
  // The order matters: a refusal comes first, then a mail missing from the index, then offsets
  // below kMailNotFound or any status that is not ok.
  if (lookup.status.code() == StatusCode::kRefused || lookup.Target.Offset == kOffsetInvalid) {
    ShowToolError(context, IDS_MBX_REFUSED);
    return true;
  }
  if (lookup.Target.Offset == kMailNotFound) {
    ShowToolError(context, IDS_MAIL_NOT_IN_INDEX, 41);
    return true;
  }
  if (lookup.Target.Offset < kMailNotFound || !lookup.status.ok()) {
    ShowToolError(context, IDS_INDEX_NOT_FOUND, 42, separator + lookup.indexPath);
    return true;
  }
  return false;
}

// ---- The frame ----

ToolRun::ToolRun(ToolContext& context, ToolRunStyle style) : context_(context), style_(style) {
  // A throwing constructor never reaches the destructor, so the catch itself undoes the two steps
  // that would hamper the host and then rethrows.
  try {
    if (style_ == ToolRunStyle::kHostEdit) {
      context_.editor.BeginHostEdit();
    } else {
      HostEditPort& port = context_.hostEdit;
      port.ChangeBeckyReceiveCancel(true);
      port.DisableButtons();
      port.EnableHostMdiWindow(false);
      port.PaintSystemPanel(false);
    }
  } catch (...) {
    EndAfterFailure();
    throw;
  }
}

// The destructor runs the constructor's steps in reverse. The main window gets the focus only when
// the run ended normally.
ToolRun::~ToolRun() {
  try {
    if (style_ == ToolRunStyle::kHostEdit) {
      context_.editor.EndHostEdit(normal_);
    } else {
      HostEditPort& port = context_.hostEdit;
      port.EnableHostMdiWindow(true);
      port.UpdateButtons();
      port.PaintSystemPanel(true);
      port.ShowBusyCursor(false);
      port.ChangeBeckyReceiveCancel(false);
      if (normal_) port.FocusMainWindow();
    }
    // This return skips the fallback, which runs only after a throw.
    return;
  } catch (...) {
  }
  EndAfterFailure();
}

void ToolRun::EndAfterFailure() {
  // The two steps that would leave the host hampered are made on their own, whatever failed before.
  try {
    context_.hostEdit.EnableHostMdiWindow(true);
  } catch (...) {
  }
  try {
    context_.hostEdit.ChangeBeckyReceiveCancel(false);
  } catch (...) {
  }
}

bool ToolRun::RefuseWhileReceiving(unsigned messageId, int helpContext) {
  // Shows the message and returns true while the host receives, and the caller then stops.
  if (!context_.hostEdit.IsHostReceiving()) return false;
  ShowToolError(context_, messageId, helpContext);
  return true;
}

int32_t ToolRun::Rewrite(const std::string& mbxPath, const TBeckyIdxFormat& entry, const std::string& value,
                         int mode) {
  return context_.editor.RewriteMailHeader(mbxPath, entry, value, mode);
}

ApplyResult ToolRun::Apply(const std::string& mbxPath, unsigned receivingMessageId,
                           const std::string& traceAfterExchange) {
  const ApplyResult result = context_.editor.ApplyRewrite(mbxPath, static_cast<int>(receivingMessageId));
  // Any result other than an exchange is returned untouched, with no trace and no reload.
  if (result != ApplyResult::kExchanged) return result;
  if (!traceAfterExchange.empty()) Log(traceAfterExchange);
  // The host reads its index again once the new mailbox is in place.
  context_.editor.ReloadHostIndex(false);
  return result;
}

// Undo delegates to the editor's mailbox repair command.
void UndoLastRewrite(ToolContext& context) { context.editor.RepairMbxPopupClick(); }

}  // namespace retracer
