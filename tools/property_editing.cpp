/*
 * Edits the properties of the mail the host shows, inside a stay-put ToolRun: it reads the
 * selected mail, finds its index entry, fills the property dialog from it and rewrites that mail's
 * header in the mailbox with the value the dialog produced. After the rewritten file is exchanged,
 * the same mail is selected again by offset and Message-Id. The user may then abandon the change,
 * which undoes it and selects the mail by its old Message-Id. Receiving is checked twice, before
 * reading and after the dialog, because receiving can start while the dialog waits.
 */
#include "tools/property_editing.h"

#include <stdexcept>

#include "app/settings.h"
#include "core/clock.h"
#include "host/readers.h"
#include "mailbox/rewrite.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"
#include "tools/edited_mail.h"
#include "tools/mail_property.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

constexpr int kHelpInternal = 46;
constexpr int kHelpAbandon = 47;

}  // namespace

void EditPropTPopClick(ToolContext& context) {
  // No mail shown: nothing to edit, and the host is not held off for it.
  if (context.navigator.jumpState().FLastMailIndex < 0 || GetHeaderDate(context.view).size() < 3) return;
  // The stay-put style holds the host off through the host edit port (receive cancel on, buttons
  // and MDI window disabled), and the destructor gives all of that back on every return below.
  ToolRun run(context, ToolRunStyle::kStayPut);
  if (run.RefuseWhileReceiving(IDS_PROPERTY_RECEIVING, kReceivingHelpContext)) return;
  run.SendPreEditCommand();
  const std::optional<SelectedMail> mail = ReadSelectedMail(context);
  // Checked again because the selection is read anew after the pre-edit command.
  if (!mail || mail->headerDate.size() < 3) return;

  MailLookup lookup;
  try {
    lookup = LookUpMail(context, mail->folderPath, *mail);
  } catch (const std::runtime_error&) {
    // A throwing lookup is turned into an unusable offset, so ReportLookupFailure reports it like
    // any other failed lookup.
    lookup.Target.Offset = kIndexUnusable;
  }
  if (ReportLookupFailure(context, lookup, "\r\n")) return;
  const TBeckyIdxFormat& entry = lookup.Target;

  MailProperties values = PropertiesFromEntry(entry);
  // The made-up id is kept in values, so the mail is selected again below by the id it now has.
  if (entry.MessageId.empty()) values.MessageId = MadeUpMessageId(entry, context.random.Next16());
  if (RunPropertyDialog(context.prompts, values) != kIdOk) return;
  const std::string value = PropertyValue(values);

  if (run.RefuseWhileReceiving(IDS_PROPERTY_RECEIVING, kReceivingHelpContext)) return;
  const std::string mbxPath = ToolFilePath(context, mail->folderPath, "mbx");
  // -1 is the failure value, and an exception ends up there too, so both show the internal error.
  int32_t rewritten = -1;
  try {
    rewritten = run.Rewrite(mbxPath, entry, value, rmProperty);
  } catch (const std::exception&) {
    rewritten = -1;
  }
  if (rewritten < 0) {
    ShowToolError(context, IDS_PROPERTY_INTERNAL_ERROR, kHelpInternal);
    return;
  }
  if (run.Apply(mbxPath, IDS_PROPERTY_RECEIVING) != ApplyResult::kExchanged) return;

  SelectEditedMailAgain(context, *mail, entry.Offset,
                        values.MessageId.empty() ? entry.MessageId : values.MessageId, mail->row);
  // Taken before the history jump so that abandoning selects the row the edited mail sat in.
  const int rowAfterEdit = context.navigator.jumpState().FLastMailIndex;
  context.hostEdit.JumpToCurrentHistoryEntry();

  // The setting that skips the thread dialogs also skips this question, and then the change stays.
  if (!context.settings.UseThreadNoDialog &&
      AskTool(context, context.prompts.Text(IDS_PROPERTY_ABANDON), kHelpAbandon) == kIdYes) {
    run.Abandon();
    // The history entry holds the edited mail's list key, which the mail no longer has: it is found again.
    SelectEditedMailAgain(context, *mail, entry.Offset, entry.MessageId, rowAfterEdit);
  }
  run.Finish();
}

}  // namespace retracer
