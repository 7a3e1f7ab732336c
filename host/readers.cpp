// The readers of the host's current folder and mail.
#include "host/readers.h"

#include "core/code_page.h"
#include "core/host_labels.h"
#include "core/text.h"

namespace retracer {
namespace {

// The header date label is read into a buffer of this many bytes; GetHeaderDate passes it to
// DateLabelText.
constexpr int kDateLabelBytes = 1024;
// The header subject label is read into a buffer of this many bytes; GetHeaderSubject passes it to
// SubjectLabelText.
constexpr int kSubjectLabelBytes = 2048;
// A folder tree deeper than this is taken as a control answering garbage (a parent chain that loops).
constexpr int kMaxTreeDepth = 256;

}  // namespace

TreeItem GetSelectedFolderItem(HostView& view) {
  if (!view.TreeIsWindow()) return 0;
  return view.TreeGetNextItem(TreeRelation::Caret, 0);
}

int GetFocusedMailIndex(HostView& view) {
  if (!view.ListIsWindow()) return 0;
  // A start of -1 asks for the first focused row. The answer is checked against the item count, so
  // a row the list does not have is reported as -1, the same as no focused row.
  const int row = view.ListGetNextItem(-1, HostView::kFocused);
  if (row < 0 || row >= view.ListItemCount()) return -1;
  return row;
}

std::string GetTreeItemText(HostView& view, TreeItem item) {
  if (!view.TreeIsWindow()) return "";
  return view.TreeItemText(item);
}

std::string GetFolderPath(HostView& view, TreeItem item) {
  if (!view.TreeIsWindow() || item == 0) return "";
  // The hold lets the item-text requests of the whole walk up the parents share one buffer.
  HostView::BufferHold hold(view);
  std::string path;
  // Each step puts the item's label in front, so the root ends up first: "Inbox" under root "Acc"
  // gives "\Acc\Inbox". The depth bound ends a parent chain that never reaches 0.
  for (int depth = 0; item != 0 && depth < kMaxTreeDepth; ++depth) {
    path = "\\" + view.TreeItemText(item) + path;
    item = view.TreeGetNextItem(TreeRelation::Parent, item);
  }
  return path;
}

std::string GetFirstRootText(HostView& view) {
  if (!view.TreeIsWindow()) return "";
  HostView::BufferHold hold(view);
  return view.TreeItemText(view.TreeGetNextItem(TreeRelation::Root, 0));
}

std::string ListCut(std::string_view text) {
  // At most kListTextBytes - 1 bytes are kept, backed off to a character boundary so that a
  // double-byte character is never split.
  return std::string(text.substr(0, SystemCodePage().CharBoundaryAtOrBefore(text, kListTextBytes - 1)));
}

std::string GetListColumn(HostView& view, int row, int subItem) {
  if (!view.ListIsWindow()) return "";
  return ListCut(view.ListSubItemText(row, subItem, kListTextBytes));
}

std::string GetSubjectColumn(HostView& view, int row) { return GetListColumn(view, row, 1); }

std::string GetListKey(HostView& view, int row) {
  if (!view.ListIsWindow()) return "";
  HostView::BufferHold hold(view);
  // Reading the date into its own variable fixes the order of the two requests, which a single
  // expression would leave unspecified.
  const std::string date = GetListColumn(view, row, 3);
  return date + "@" + GetListColumn(view, row, 4);
}

std::vector<std::string> SplitFolderPath(std::string_view path) {
  std::vector<std::string> labels;
  if (path.empty()) return labels;
  const AnsiCodePage& page = SystemCodePage();
  // A leading backslash is skipped, so "\a\b" gives {"a","b"}. Find goes by the code page, so a
  // backslash that is the second byte of a double-byte character is not a separator.
  size_t start = path[0] == '\\' ? 1 : 0;
  for (;;) {
    const size_t sep = page.Find(path, "\\", start);
    // Empty labels are kept: "\a\\b" gives {"a","","b"}, and a trailing backslash gives an empty
    // last label.
    labels.emplace_back(path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return labels;
}

namespace {

// A label without an unread count "(digits)" at its end (and the blanks before it).
std::string_view WithoutCount(std::string_view label) {
  std::string_view s = TrimRight(label);
  // Fewer than three bytes cannot hold "(", a digit and ")", so such a label is returned as it
  // came, untrimmed.
  if (s.size() < 3 || s.back() != ')') return label;
  size_t i = s.size() - 1;
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  // The label is returned unchanged when there are no digits (i is still at the ')'), when the
  // digits reach the start, or when no '(' comes before them, e.g. "Inbox()" or "Inbox 12)".
  // "Inbox (12) " gives "Inbox".
  if (i == s.size() - 1 || i == 0 || s[i - 1] != '(') return label;
  return TrimRight(s.substr(0, i - 1));
}

}  // namespace

// "Inbox (3)" matches "Inbox (5)" and "Inbox", because each side loses its count before the second
// comparison.
bool SameFolderLabel(std::string_view a, std::string_view b) { return a == b || WithoutCount(a) == WithoutCount(b); }

bool SameFolderPath(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // A different number of labels is never the same folder; otherwise the labels are compared
  // pairwise, each with its count ignored.
  const auto x = SplitFolderPath(a), y = SplitFolderPath(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (!SameFolderLabel(x[i], y[i])) return false;
  return true;
}

std::string FolderPathWithoutCounts(std::string_view path) {
  std::string out;
  for (const std::string& label : SplitFolderPath(path)) {
    // Every label gets a leading backslash, so "\a (2)\b" gives "\a\b" and an empty path gives "".
    out += '\\';
    out += WithoutCount(label);
  }
  return out;
}

int32_t GetItemParam(HostView& view, int row) {
  if (!view.ListIsWindow()) return -1;
  return view.ListItemParam(row);
}

std::string TextAfterLabel(std::string_view text, std::string_view japaneseLabel, std::string_view englishLabel) {
  const AnsiCodePage& page = SystemCodePage();
  for (std::string_view label : {japaneseLabel, englishLabel}) {
    const size_t at = page.Find(text, label);
    // The Japanese label is tried before the English one; the text after the first match is
    // trimmed, e.g. "Subject:  Hi " gives "Hi".
    if (at != std::string_view::npos) return std::string(Trim(text.substr(at + label.size())));
  }
  return "";
}

std::string GetHeaderDate(HostView& view) {
  if (!view.DateLabelKnown()) return "";
  return TextAfterLabel(view.DateLabelText(kDateLabelBytes), kJaSentDateLabel, "Sent Date:");
}

std::string GetHeaderSubject(HostView& view) {
  if (!view.SubjectLabelKnown()) return "";
  std::string subject = TextAfterLabel(view.SubjectLabelText(kSubjectLabelBytes), kJaSubjectLabel, "Subject:");
  // A subject that starts with "(non-title)" is returned empty; rfind at position 0 tests only the
  // prefix.
  if (subject.rfind("(non-title)", 0) == 0) subject.clear();
  return subject;
}

MailRef ReadCurrentMail(HostView& view, TreeItem item, int row) {
  MailRef m;
  // The four reads are separate requests to the host, made in this order.
  m.ListKey = GetListKey(view, row);
  m.Subject = GetSubjectColumn(view, row);
  m.Folder = GetFolderPath(view, item);
  m.ItemParam = GetItemParam(view, row);
  return m;
}

}  // namespace retracer
