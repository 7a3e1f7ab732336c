// The readers of the host's current folder and mail.
#include "host/readers.h"

#include "core/code_page.h"
#include "core/host_labels.h"
#include "core/text.h"

namespace retracer {
namespace {

constexpr int kSubItemBytes = 256;
constexpr int kDateLabelBytes = 1024;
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
  HostView::BufferHold hold(view);
  std::string path;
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

std::string GetSubjectColumn(HostView& view, int row) {
  if (!view.ListIsWindow()) return "";
  return view.ListSubItemText(row, 1, kSubItemBytes);
}

std::string GetListKey(HostView& view, int row) {
  if (!view.ListIsWindow()) return "";
  HostView::BufferHold hold(view);
  const std::string date = view.ListSubItemText(row, 3, kSubItemBytes);
  return date + "@" + view.ListSubItemText(row, 4, kSubItemBytes);
}

int32_t GetItemParam(HostView& view, int row) {
  if (!view.ListIsWindow()) return -1;
  return view.ListItemParam(row);
}

std::string TextAfterLabel(std::string_view text, std::string_view japaneseLabel, std::string_view englishLabel) {
  const AnsiCodePage& page = SystemCodePage();
  for (std::string_view label : {japaneseLabel, englishLabel}) {
    const size_t at = page.Find(text, label);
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
  if (subject.rfind("(non-title)", 0) == 0) subject.clear();
  return subject;
}

MailRef ReadCurrentMail(HostView& view, TreeItem item, int row) {
  MailRef m;
  m.ListKey = GetListKey(view, row);
  m.Subject = GetSubjectColumn(view, row);
  m.Folder = GetFolderPath(view, item);
  m.ItemParam = GetItemParam(view, row);
  return m;
}

}  // namespace retracer
