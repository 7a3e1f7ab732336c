// Reference Jump: the parent of the selected mail looked up in the likely folders, then shown through the
// history.
#include "tools/reference_jump.h"

#include <memory>
#include <stdexcept>

#include "core/host_labels.h"
#include "core/text.h"
#include "host/readers.h"
#include "mailbox/byte_stream.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

constexpr int kHelpNotFound = 67;

}  // namespace

std::string ReadHeaderValue(const std::string& mbxPath, int64_t offset, const std::string& name) {
  if (mbxPath.empty() || offset < 0) return {};
  Status status;
  std::unique_ptr<ByteSource> file = FileMailboxStorage().OpenRead(mbxPath, status);
  if (!file) return {};
  BufferedReader reader(*file);
  if (!reader.Seek(static_cast<uint64_t>(offset))) return {};
  const std::string wanted = LowerAscii(name);
  while (!reader.AtEnd()) {
    const std::string line = ReadCrLfLine(reader);
    if (reader.Failed() || line.empty()) break;
    // The field's name, not a longer name that begins the same ("X-Becky-ReplyFolderX").
    if (LowerAscii(line.substr(0, wanted.size())) != wanted) continue;
    const std::string_view rest = TrimLeft(std::string_view(line).substr(wanted.size()));
    if (rest.empty() || rest[0] != ':') continue;
    return std::string(Trim(rest.substr(1)));
  }
  return {};
}

void ReferenceJump::ReferencePopupClick() {
  ToolRun run(context_);
  if (run.RefuseWhileReceiving(IDS_REFERENCE_RECEIVING, 0)) return;
  run.SendPreEditCommand();

  const std::optional<SelectedMail> mail = ReadSelectedMail(context_);
  if (!mail) return;

  const MailLookup own = LookUpMail(context_, mail->folderPath, *mail);
  if (ReportLookupFailure(context_, own, "\r\n")) return;
  if (own.Target.ParentId.empty()) {
    ShowToolError(context_, IDS_REFERENCE_NO_PARENT);
    return;
  }

  HostView& view = context_.view;
  const std::string root = "\\" + GetFirstRootText(view) + "\\";
  const std::string hint =
      ReadHeaderValue(ToolFilePath(context_, mail->folderPath, "mbx"), own.Target.Offset, kReplyFolderField);
  std::string folder = hint.empty() ? mail->folderPath : root + hint;

  // A missing or unreadable index counts as "not found there", and so does an entry without a usable
  // offset (a damaged line of the index).
  const auto findParent = [&](const std::string& where) {
    TBeckyIdxFormat parent = LookUpMail(context_, where, *mail, own.Target.ParentId).Target;
    if (parent.Offset < 0) parent.Offset = kMailNotFound;
    return parent;
  };
  TBeckyIdxFormat parent = findParent(folder);
  if (parent.Offset < 0) {
    const TreeItem firstRoot = view.TreeGetNextItem(TreeRelation::Root, 0);
    const TreeItem firstChild = firstRoot ? view.TreeGetNextItem(TreeRelation::Child, firstRoot) : 0;
    const bool japanese = BeginsWith(GetTreeItemText(view, firstChild), kJaInbox);
    folder = root + (japanese ? std::string(kJaOutbox) + "\\" + kJaSent : std::string("Outbox\\Sent"));
    parent = findParent(folder);
    if (parent.Offset < 0) {
      ShowToolError(context_, IDS_REFERENCE_NOT_FOUND, kHelpNotFound);
      return;
    }
  }

  Navigator& navigator = context_.navigator;
  History& history = navigator.history();
  MailRef entry;
  entry.Folder = folder;
  entry.ItemParam = -1;
  entry.ListKey = context_.listDates.FormatListDate(parent.Date) + "@" + std::to_string(parent.Size);
  entry.Subject = parent.Subject;
  history.AppendHistory(entry);
  // No file is read from here on; the host may need its timers to fill the list of the folder it opens.
  run.EndReceiveCancel();
  navigator.JumpTo(entry);

  // The history shows the subject as the host's list does.
  JumpState& state = navigator.jumpState();
  state.FLastMailIndex = GetFocusedMailIndex(view);
  if (state.FLastMailIndex >= 0) {
    entry.Subject = GetSubjectColumn(view, state.FLastMailIndex);
    history.RefreshCurrent(entry);
  }
  run.Finish();
}

}  // namespace retracer
