#include "tools/date_correction.h"

#include <stdexcept>

#include "app/settings.h"
#include "core/text.h"
#include "host/readers.h"
#include "mailbox/rewrite.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"
#include "tools/edited_mail.h"
#include "tools/mail_date.h"
#include "tools/tool_frame.h"

namespace retracer {
namespace {

constexpr int kHelpInternal = 46;
constexpr int kHelpAbandon = 47;

unsigned ProblemText(MailDateProblem problem) {
  switch (problem) {
    case MailDateProblem::kLineBreak: return IDS_DATE_PROBLEM_LINE_BREAK;
    case MailDateProblem::kBadForm: return IDS_DATE_PROBLEM_FORM;
    case MailDateProblem::kOutOfRange: return IDS_DATE_PROBLEM_RANGE;
    case MailDateProblem::kWrongWeekday: return IDS_DATE_PROBLEM_WEEKDAY;
    case MailDateProblem::kNoZone: return IDS_DATE_PROBLEM_NO_ZONE;
    case MailDateProblem::kNotADate:
    case MailDateProblem::kNone: break;
  }
  return IDS_DATE_PROBLEM_NOT_A_DATE;
}

// The input box until the user gives a text to write; nothing when they cancel or leave the date as it was.
std::optional<std::string> AskNewDate(ToolContext& context, const std::string& old) {
  Prompts& p = context.prompts;
  std::string text = old;
  for (;;) {
    const std::optional<std::string> typed = p.InputBox(p.Text(IDS_DATE_CAPTION), p.Text(IDS_DATE_PROMPT), text);
    if (!typed || *typed == old) return std::nullopt;
    switch (CheckTypedDate(context, *typed)) {
      case TypedDateAnswer::kWrite: return typed;
      case TypedDateAnswer::kStop: return std::nullopt;
      case TypedDateAnswer::kChange:
        // A text with a line break cannot go back into a one-line box: the user starts from the old date.
        text = typed->find_first_of("\r\n") == std::string::npos ? *typed : old;
        break;
    }
  }
}

}  // namespace

TypedDateAnswer CheckTypedDate(ToolContext& context, const std::string& text) {
  const MailDateReading reading = ReadMailDate(text);
  if (reading.accepted()) return TypedDateAnswer::kWrite;
  Prompts& p = context.prompts;
  if (reading.problem == MailDateProblem::kLineBreak) {
    // Written as typed, the second line would become a header line of its own.
    ShowToolError(context, IDS_DATE_PROBLEM_LINE_BREAK);
    return TypedDateAnswer::kChange;
  }
  const std::string readAs = reading.understood ? FormatText(p.Text(IDS_DATE_READ_AS), {FormatMailDate(reading)})
                                                : p.Text(IDS_DATE_UNREADABLE);
  const std::string question =
      FormatText(p.Text(IDS_DATE_NOT_ACCEPTED), {text, p.Text(ProblemText(reading.problem)), readAs});
  switch (AskTool(context, question, 0, kMbYesNoCancel | kMbIconWarning | kMbDefButton2)) {
    case kIdYes: return TypedDateAnswer::kWrite;
    case kIdNo: return TypedDateAnswer::kChange;
    default: return TypedDateAnswer::kStop;
  }
}

void DateRepairTPopClick(ToolContext& context) {
  // No mail shown: nothing to correct, and the host is not held off for it.
  if (context.navigator.jumpState().FLastMailIndex < 0 || GetHeaderDate(context.view).size() < 3) return;
  ToolRun run(context, ToolRunStyle::kStayPut);
  if (run.RefuseWhileReceiving(IDS_DATE_RECEIVING, kReceivingHelpContext)) return;

  const std::string old = GetHeaderDate(context.view);
  const std::string subject = GetHeaderSubject(context.view);
  const std::optional<std::string> date = AskNewDate(context, old);
  if (!date) return;

  run.ShowBusyCursor();
  if (run.RefuseWhileReceiving(IDS_DATE_RECEIVING, kReceivingHelpContext)) return;
  run.SendPreEditCommand();
  std::optional<SelectedMail> mail = ReadSelectedMail(context);
  if (!mail) return;
  mail->headerSubject = subject;  // the subject of the mail the date was typed for

  MailLookup lookup;
  try {
    lookup = LookUpMail(context, mail->folderPath, *mail);
  } catch (const std::runtime_error&) {
    lookup.Target.Offset = kIndexUnusable;
  }
  if (ReportLookupFailure(context, lookup, "\r\n")) return;
  const TBeckyIdxFormat& entry = lookup.Target;

  const std::string mbxPath = ToolFilePath(context, mail->folderPath, "mbx");
  int32_t rewritten = -1;
  try {
    rewritten = run.Rewrite(mbxPath, entry, *date, rmDate);
  } catch (const std::exception&) {
    rewritten = -1;
  }
  if (rewritten < 0) {
    ShowToolError(context, IDS_DATE_INTERNAL_ERROR, kHelpInternal);
    return;
  }
  if (run.Apply(mbxPath, IDS_DATE_RECEIVING) != ApplyResult::kExchanged) return;

  SelectEditedMailAgain(context, *mail, entry.Offset, entry.MessageId, mail->row);
  const int rowAfterEdit = context.navigator.jumpState().FLastMailIndex;
  context.editor.ReloadHostIndex(true);
  context.hostEdit.JumpToCurrentHistoryEntry();

  if (!context.settings.UseThreadNoDialog &&
      AskTool(context, context.prompts.Text(IDS_DATE_ABANDON), kHelpAbandon) == kIdYes) {
    run.Abandon();
    // The history entry holds the edited mail's list key, which the mail no longer has: it is found again.
    SelectEditedMailAgain(context, *mail, entry.Offset, entry.MessageId, rowAfterEdit);
  }
  run.Finish();
}

}  // namespace retracer
