/*
 * Runs after the host has rebuilt a folder's index. The edited mail is found in the rebuilt index
 * by its Message-Id and the offset the rewrite left it at, then jumped to by a list key built from
 * the rebuilt entry's date and size. If that fails, the saved row is selected instead. The mail
 * read back from the view then replaces the current history entry.
 */
#include "tools/edited_mail.h"

#include <stdexcept>

#include "host/jump.h"
#include "host/readers.h"
#include "navigation/navigator.h"

namespace retracer {
namespace {

// The rebuilt index's entry with `messageId` (bracketed or not, as the host stores it) at `offset`.
bool FindRebuiltEntry(ToolContext& context, const SelectedMail& mail, int32_t offset, const std::string& messageId,
                      TBeckyIdxFormat& entry) {
  if (messageId.empty() || offset < 0) return false;
  std::string bare = messageId;
  // One pair of angle brackets is stripped, so with the three forms tried below "<a@b>" matches an
  // index storing either "a@b" or "<a@b>".
  if (bare.size() >= 2 && bare.front() == '<' && bare.back() == '>') bare = bare.substr(1, bare.size() - 2);
  const std::string indexPath = ToolFilePath(context, mail.folderPath, "idx");
  const IndexLookupContext index{context.zone, context.listDates};
  for (const std::string& id : {messageId, bare, "<" + bare + ">"}) {
    TBeckyIdxFormat current, target;
    try {
      // No list row matches an empty subject and a size of -1: the whole index is read for the Message-Id.
      FindMailInIndex(index, indexPath, "", -1, "", id, current, target);
    } catch (const std::runtime_error&) {
      return false;
    }
    // An entry carrying this Message-Id at any other offset does not count; only the offset where
    // the rewrite left the mail does.
    if (target.Offset == offset) {
      entry = target;
      return true;
    }
  }
  return false;
}

}  // namespace

void SelectEditedMailAgain(ToolContext& context, const SelectedMail& mail, int32_t offset,
                           const std::string& messageId, int fallbackRow) {
  Navigator& navigator = context.navigator;
  History& history = navigator.history();
  JumpState& state = navigator.jumpState();
  history.InvalidateItemParams();
  bool selected = false;
  TBeckyIdxFormat entry;
  if (FindRebuiltEntry(context, mail, offset, messageId, entry)) {
    MailRef again;
    again.Folder = mail.folderPath;
    again.ItemParam = -1;
    again.ListKey = context.listDates.FormatListDate(entry.Date) + "@" + std::to_string(entry.Size);
    again.Subject = mail.subjectColumn;
    // A jump that succeeds but leaves no mail selected still falls back to the row.
    selected = navigator.JumpTo(again) && state.FLastMailIndex >= 0;
  }
  if (!selected) state.FLastMailIndex = SelectMailByIndex(context.view, fallbackRow);
  // Stepping back one before appending puts the mail in the current entry's place; with the
  // position below 0 it is simply appended.
  if (history.Position() >= 0) history.SetPosition(history.Position() - 1);
  history.AppendHistory(ReadCurrentMail(context.view, state.FLastFolderItem, state.FLastMailIndex));
}

}  // namespace retracer
