// The tools' test bed: fakes wired into a ToolContext, and folders of mail on disk.
#include "tests/support/tool_bed.h"

#include <stdexcept>

#include "core/file_ops.h"
#include "core/host_labels.h"
#include "core/text.h"
#include "mailbox/data_folders.h"

namespace retracer::testing {
namespace {

// The registry key of the first user, whose account name and mail directory number the bed sets.
constexpr char kUsers0[] = "Software\\Rimarts\\Rebecca\\Users\\0";

// A missing file reads as empty, which FileOf's callers rely on.
std::string ReadAll(const std::string& path) {
  std::FILE* f = fs::Open(path, "rb");
  if (!f) return {};
  std::string out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::FILE* f = fs::Open(path, "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, since buffered bytes may fail to be written only when the file is
  // closed.
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

// Takes the first bracketed id, or the last one with `last`, brackets included: "<a@x> <b@y>"
// gives "<a@x>", or "<b@y>" with `last`. A value without '<' comes back trimmed; a '<' without a
// later '>' gives an empty string.
std::string Bracketed(std::string_view value, bool last) {
  const size_t open = last ? value.rfind('<') : value.find('<');
  if (open == std::string_view::npos) return std::string(Trim(value));
  const size_t close = value.find('>', open);
  if (close == std::string_view::npos) return {};
  return std::string(value.substr(open, close - open + 1));
}

}  // namespace

void RecordingToolWindow::JumpToCurrentHistoryEntry() {
  calls.push_back("JumpToCurrentHistoryEntry");
  if (!navigator_) return;
  const History& h = navigator_->history();
  // A negative position means the history is empty, and nothing is jumped to.
  if (h.Position() >= 0) navigator_->JumpTo(h.Slot(h.Position()));
}

void RecordingToolWindow::ShowErrorMessage(int messageId, int helpContext) {
  calls.push_back("Message " + std::to_string(messageId));
  // Shown through the prompts too, so tests see the box in prompts.asked as well as the call here.
  if (prompts_) retracer::ShowErrorMessage(*prompts_, static_cast<unsigned>(messageId), helpContext);
}

ToolBed::ToolBed(bool japanese) {
  window.SetNavigator(&navigator);
  window.SetPrompts(&prompts);
  host.MainFrame = 0x100;
  host.FirstToolbar = 0x101;
  host.MdiWindow = 0x102;
  // HomeDir names the temporary folder, so the account's folders lie in its "User0" subfolder.
  registry.SetString(kHostSettingsKey, "HomeDir", temp.path());
  registry.SetString(kUsers0, "Account", "Main");
  registry.SetDword(kUsers0, "MailDirNo", 0);
  accountDir_ = temp.MakeDir("User0");
  root = view.AddFolder(0, "Main");
  // The root has an empty relative path, so its children lie directly in the account directory.
  folders_.push_back({root, ""});
  inbox = AddFolder(root, japanese ? kJaInbox : "Inbox");
  outbox = AddFolder(root, japanese ? kJaOutbox : "Outbox");
  sent = AddFolder(outbox, japanese ? kJaSent : "Sent");
  if (japanese) {
    view.subjectLabel = std::string(kJaSubjectLabel);
    view.dateLabel = std::string(kJaSentDateLabel);
  }
  // The host rebuilds the index of the folder it shows on the command.
  window.onCommand = [this](int command) {
    // A selected folder of 0 means none is shown, and no index is rebuilt.
    if (command == kHostCmdRebuildIndex && view.selectedFolder() != 0) RebuildIndex(view.selectedFolder());
  };
}

TreeItem ToolBed::AddFolder(TreeItem parent, const std::string& label) {
  const TreeItem item = view.AddFolder(parent, label);
  std::string relative;
  // A parent the bed does not know leaves the path empty, and the folder lies at the top level.
  for (const auto& [folder, rel] : folders_)
    if (folder == parent) relative = rel;
  std::string dirLabel = label;
  // The Japanese labels map to ASCII folder names on disk.
  if (label == kJaInbox) dirLabel = "InBox";
  if (label == kJaOutbox) dirLabel = "OutBox";
  if (label == kJaSent) dirLabel = "Sent";
  // Sent below Outbox gives "Outbox\Sent".
  relative = relative.empty() ? dirLabel : relative + "\\" + dirLabel;
  folders_.push_back({item, relative});
  const size_t slash = relative.rfind('\\');
  // Only the parent folders are created: a folder is just its "<relative>.mbx" and ".idx" files,
  // so "Outbox\Sent" needs only "User0\Outbox\".
  if (slash != std::string::npos) temp.MakeDir("User0\\" + relative.substr(0, slash));
  return item;
}

std::string ToolBed::RelativeOf(TreeItem folder) const {
  for (const auto& [item, rel] : folders_)
    if (item == folder) return rel;
  throw std::logic_error("not a folder of the bed");
}

std::string ToolBed::PathOf(TreeItem folder, const std::string& ext) const {
  return accountDir_ + RelativeOf(folder) + "." + ext;
}

std::string ToolBed::FileOf(TreeItem folder, const std::string& ext) const { return ReadAll(PathOf(folder, ext)); }

std::string ToolBed::ListDateOf(uint32_t stamp) const {
  // An index time that cannot be converted shows as the date of 0.
  return listDates.FormatListDate(IndexTimeToLocal(zone, stamp).value_or(0));
}

std::string ToolBed::MessageText(const BedMail& mail) {
  // Each message starts with a "From:" line, which IndexFromMailbox splits on; header lines end in
  // CR LF and a blank line ends the header.
  std::string text = "From: Sender <sender@example.com>\r\nSubject: " + mail.subject + "\r\n";
  if (!mail.messageId.empty()) text += "Message-Id: " + mail.messageId + "\r\n";
  text += "X-Stamp: " + std::to_string(mail.stamp) + "\r\n";
  text += mail.extraHeaders;
  return text + "\r\n" + mail.body;
}

void ToolBed::WriteFolder(TreeItem folder, const std::vector<BedMail>& mails) {
  std::string mailbox;
  for (const BedMail& m : mails) mailbox += MessageText(m);
  WriteAll(PathOf(folder, "mbx"), mailbox);
  // Rebuilt at once so that the index file and the list follow the mailbox.
  RebuildIndex(folder);
}

std::string ToolBed::IndexFromMailbox(const std::string& mailbox) const {
  // Messages begin at a "From:" line that is the file's first or stands in a body.
  struct Msg {
    size_t offset = 0, size = 0;
    std::string subject, id, inReplyTo, references;
    uint32_t stamp = 0;
    int64_t colour = 0, priority = 0, replied = 0, resent = 0;  // the property fields, as the host reads them
  };
  std::vector<Msg> msgs;
  bool inHeader = false;
  std::string lastField;
  for (size_t pos = 0; pos < mailbox.size();) {
    size_t end = mailbox.find("\r\n", pos);
    const size_t next = end == std::string::npos ? mailbox.size() : end + 2;
    if (end == std::string::npos) end = mailbox.size();
    const std::string line = mailbox.substr(pos, end - pos);
    // A "From:" line outside a header starts a message; inside a header it is just a field.
    if (!inHeader && LowerAscii(line).rfind("from:", 0) == 0) {
      // The previous message runs up to the start of this one.
      if (!msgs.empty()) msgs.back().size = pos - msgs.back().offset;
      msgs.emplace_back();
      msgs.back().offset = pos;
      inHeader = true;
    } else if (inHeader && line.empty()) {
      inHeader = false;
    } else if (inHeader && !msgs.empty()) {
      Msg& m = msgs.back();
      std::string* value = nullptr;
      const size_t colon = line.find(':');
      // Folded lines continue only References or In-Reply-To and keep their leading whitespace;
      // folded lines of other fields are dropped.
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        if (lastField == "references") value = &m.references;
        if (lastField == "in-reply-to") value = &m.inReplyTo;
        if (value) *value += line;
      } else if (colon != std::string::npos) {
        lastField = LowerAscii(Trim(line.substr(0, colon)));
        const std::string v(Trim(line.substr(colon + 1)));
        if (lastField == "subject") m.subject = v;
        if (lastField == "message-id") m.id = Bracketed(v, false);
        if (lastField == "in-reply-to") m.inReplyTo = v;
        if (lastField == "references") m.references = v;
        if (lastField == "x-stamp") m.stamp = static_cast<uint32_t>(DecimalOrZero(v));
        if (lastField == "x-becky-color") m.colour = DecimalOrZero(v);
        if (lastField == "x-priority") m.priority = DecimalOrZero(v);
        // Replied and resent become 0 or 1.
        if (lastField == "x-becky-reply") m.replied = DecimalOrZero(v) > 0;
        if (lastField == "x-becky-resent") m.resent = DecimalOrZero(v) > 0;
      }
    }
    pos = next;
  }
  // The last message runs to the end of the file.
  if (!msgs.empty()) msgs.back().size = mailbox.size() - msgs.back().offset;
  std::string index;
  for (const Msg& m : msgs) {
    // The parent is the first bracketed id of In-Reply-To, else the last one of References.
    std::string parent = m.inReplyTo.empty() ? std::string() : Bracketed(m.inReplyTo, false);
    if (parent.empty() && !m.references.empty()) parent = Bracketed(m.references, true);
    // Twelve fields, the two property fields packed as tens and units: colour 3 and priority 2
    // give "32", and resent with replied gives "11".
    const std::string fields[] = {std::to_string(m.offset), "Sender", "", m.subject, std::to_string(m.stamp), "",
                                  m.id, parent, "", std::to_string(m.size),
                                  std::to_string(m.colour * 10 + m.priority), std::to_string(m.resent * 10 + m.replied)};
    // The fields are joined with \x02 and nothing comes before the first.
    for (size_t i = 0; i < 12; ++i) index += (i ? "\x02" : "") + fields[i];
    index += "\r\n";
  }
  return index;
}

void ToolBed::RebuildIndex(TreeItem folder) {
  const std::string index = IndexFromMailbox(FileOf(folder, "mbx"));
  WriteAll(PathOf(folder, "idx"), index);
  std::vector<FakeRow>& rows = view.RowsOf(folder);
  rows.clear();
  // The rows' parameters count from 1 in index order.
  int32_t param = 1;
  TBeckyIdxFormat previous, entry;
  for (size_t pos = 0; pos < index.size();) {
    const size_t end = index.find("\r\n", pos);
    // Each line is parsed with the entry before it, which is why `previous` is carried from line
    // to line.
    ParseIndexLine(std::string_view(index).substr(pos, end - pos), previous, entry, zone);
    rows.push_back({entry.Subject, listDates.FormatListDate(entry.Date), std::to_string(entry.Size), param++});
    previous = entry;
    // Every line ends in CR LF, as IndexFromMailbox writes one after each.
    pos = end + 2;
  }
}

void ToolBed::Select(TreeItem folder, int row) {
  view.UserSelectFolder(folder);
  view.UserFocusRow(row);
  // The navigator observes the selection only after both the folder and the row have been chosen.
  navigator.ObserveSelection();
  const FakeRow* mail = view.focusedMail();
  // Only the label part is kept, English when the current label starts with "Subject:" and
  // Japanese otherwise; the focused mail's text is then added, or nothing when no row is focused.
  const std::string subjectLabel = std::string(view.subjectLabel.rfind("Subject:", 0) == 0 ? "Subject: " : kJaSubjectLabel);
  const std::string dateLabel = std::string(view.dateLabel.rfind("Sent Date:", 0) == 0 ? "Sent Date: " : kJaSentDateLabel);
  view.subjectLabel = subjectLabel + (mail ? mail->subject : "");
  view.dateLabel = dateLabel + (mail ? mail->date : "");
}

}  // namespace retracer::testing
