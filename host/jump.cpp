// The jump to a mail in the host.
#include "host/jump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "host/readers.h"

namespace retracer {
namespace {

constexpr uint32_t kPollMs = 20;

void SetRow(HostView& view, int row, bool selected) { view.ListSetRowState(row, selected); }

// Deselects the first selected row and selects `row`, made visible first.
void MoveSelectionTo(HostView& view, int row) {
  view.ListEnsureVisible(row);
  const int sel = view.ListGetNextItem(-1, HostView::kSelected);
  if (sel >= 0) SetRow(view, sel, false);
  SetRow(view, row, true);
}

// The sibling from `first` on labelled `label` (an unread count in a label aside; an exact label first);
// 0 when none.
TreeItem FindSibling(HostView& view, TreeItem first, const std::string& label) {
  // A control answering garbage could chain its items in a loop; no real folder level is this long.
  constexpr int kMaxSiblings = 100000;
  TreeItem alike = 0;
  int n = 0;
  for (TreeItem item = first; item != 0 && n < kMaxSiblings; item = view.TreeGetNextItem(TreeRelation::Next, item), ++n) {
    const std::string text = view.TreeItemText(item);
    if (text == label) return item;
    if (alike == 0 && SameFolderLabel(text, label)) alike = item;
  }
  return alike;
}

// Waiting for the host, bounded by the time spent waiting here.
class Patience {
 public:
  Patience(HostView& view, uint32_t limitMs) : view_(view), limit_(limitMs) {}
  // Waits a moment; false (without waiting) once the bound is spent.
  bool Wait() {
    if (spent_ >= limit_) return false;
    const uint32_t start = view_.TickCount();
    view_.WaitForEvents(kPollMs);
    // A wait cut short by our own messages still counts a little, so that the bound is reached.
    spent_ += std::max<uint32_t>(view_.TickCount() - start, kPollMs / 4);
    return true;
  }

 private:
  HostView& view_;
  const uint32_t limit_;
  uint32_t spent_ = 0;
};

// What tells one filling of the list from another: the row count and the first and last rows.
struct ListPrint {
  int count = 0;
  int32_t firstParam = 0, lastParam = 0;
  std::string firstSubject, lastSubject;
  bool operator==(const ListPrint&) const = default;
};

ListPrint ReadListPrint(HostView& view) {
  ListPrint p;
  if (!view.ListIsWindow()) return p;
  p.count = view.ListItemCount();
  if (p.count <= 0) return p;
  p.firstParam = view.ListItemParam(0);
  p.firstSubject = GetListColumn(view, 0, 1);
  p.lastParam = view.ListItemParam(p.count - 1);
  p.lastSubject = GetListColumn(view, p.count - 1, 1);
  return p;
}

// Whether the row shows the mail of `key` (see SelectMailByKey).
bool RowIsMail(HostView& view, int row, const std::string& key, const std::string& subject, bool undated) {
  const std::string text = GetListColumn(view, row, undated ? 1 : 3);
  if (!BeginsWith(key, text)) return false;
  if (text + "@" + GetListColumn(view, row, 4) != key) return false;
  // Twins share date and size: the subject must agree too; and a mail without a date is not one with it.
  return undated ? GetListColumn(view, row, 3).empty() : GetListColumn(view, row, 1) == subject;
}

// The mail's row, by item data where they are still to be trusted, else by key; selected.
int FindMail(HostView& view, const MailRef& m, bool byItemData, JumpEvents& events) {
  ClearListSelection(view);
  const int row = byItemData ? SelectMailByParam(view, m) : -1;
  return row >= 0 ? row : SelectMailByKey(view, m, events);
}

}  // namespace

bool SelectTreeItem(HostView& view, TreeItem item, const JumpLimits& limits) {
  if (!view.TreeIsWindow()) return false;
  HostView::BufferHold hold(view);
  view.TreeEnsureVisible(item);
  Patience patience(view, limits.selectRetryMs);
  while (!view.TreeSelectItem(item))
    if (!view.TreeIsWindow() || !patience.Wait()) return false;
  return true;
}

void ClearListSelection(HostView& view) {
  if (!view.ListIsWindow()) return;
  HostView::BufferHold hold(view);
  const int sel = view.ListGetNextItem(-1, HostView::kSelected);
  if (sel >= 0) SetRow(view, sel, false);
}

int SelectMailByParam(HostView& view, const MailRef& m) {
  if (!view.ListIsWindow()) return -1;
  HostView::BufferHold hold(view);
  const int found = view.ListFindParam(m.ItemParam);
  if (found < 0) return -1;
  // The host gives item data anew when it opens a mailbox again, sorts or rebuilds: the row must still be
  // the mail's.
  if (GetListKey(view, found) != m.ListKey || GetSubjectColumn(view, found) != ListCut(m.Subject)) return -1;
  MoveSelectionTo(view, found);
  return found;
}

int SelectMailByKey(HostView& view, const MailRef& m, JumpEvents& events) {
  const bool undated = BeginsWith(m.ListKey, "@");
  const std::string subject = ListCut(m.Subject);
  const std::string key = undated ? subject + m.ListKey : m.ListKey;
  events.AddLogLine(key);
  if (!view.ListIsWindow()) return -1;
  HostView::BufferHold hold(view);
  int found = -1;
  if (ListSearcher* searcher = view.listSearcher()) {
    int row = -1;
    switch (searcher->Search(view, ListQuery{key, subject, undated}, row)) {
      case ListSearcher::Answer::Missing:
        events.AddLogLine("searched in the host: not there");
        return -1;
      case ListSearcher::Answer::Found:
        events.AddLogLine("searched in the host: row " + std::to_string(row));
        // The list may have changed since the host read it: the row is taken only as it is now.
        if (row >= 0 && row < view.ListItemCount() && RowIsMail(view, row, key, subject, undated)) found = row;
        break;
      case ListSearcher::Answer::Unavailable: break;
    }
    if (found >= 0) {
      MoveSelectionTo(view, found);
      return found;
    }
  }
  const int count = view.ListItemCount();
  for (int row = 0; row < count; ++row) {
    if (!RowIsMail(view, row, key, subject, undated)) continue;
    found = row;
    break;
  }
  if (found >= 0) MoveSelectionTo(view, found);
  return found;
}

int SelectMailByIndex(HostView& view, int index) {
  if (!view.ListIsWindow()) return -1;
  HostView::BufferHold hold(view);
  if (index >= 0) MoveSelectionTo(view, index);
  return index;
}

bool JumpToMail(HostView& view, MailRef m, JumpState& state, JumpEvents& events, const JumpLimits& limits) {
  // A root item holds no mail: a folder path of fewer than two labels (or none) leads nowhere.
  const std::vector<std::string> labels = SplitFolderPath(m.Folder);
  if (labels.size() < 2) return false;
  HostView::BufferHold hold(view);
  TreeItem item = GetSelectedFolderItem(view);
  bool rootSwitched = false, folderChanged = false, selected = false;
  ListPrint before, beforeSelect;
  if (!SameFolderPath(GetFolderPath(view, item), m.Folder)) {
    // Nothing is changed until the folder is known to be there (or another mailbox has to be opened to look).
    before = ReadListPrint(view);
    TreeItem first = view.TreeGetNextItem(TreeRelation::Root, 0);
    if (!SameFolderLabel(GetTreeItemText(view, first), labels[0])) {
      const TreeItem rootItem = FindSibling(view, first, labels[0]);
      if (rootItem == 0 || !SelectTreeItem(view, rootItem, limits)) return false;
      rootSwitched = folderChanged = true;
      events.RootSwitched();
      events.FolderChanging();
      // The host opens the root's mailbox and moves the selection to a folder in it; wait for that.
      Patience patience(view, limits.rootMoveMs);
      while (view.TreeIsWindow() && view.TreeGetNextItem(TreeRelation::Caret, 0) == rootItem)
        if (!patience.Wait()) return false;
      // The host may rebuild its tree for the opened mailbox (it becomes the first root, with new item
      // handles): the root is looked up anew by its label.
      first = view.TreeGetNextItem(TreeRelation::Root, 0);
    }
    item = FindSibling(view, first, labels[0]);
    for (size_t i = 1; i < labels.size() && item != 0; ++i)
      item = FindSibling(view, view.TreeGetNextItem(TreeRelation::Child, item), labels[i]);
    if (item == 0) return false;
    if (item != view.TreeGetNextItem(TreeRelation::Caret, 0)) {
      beforeSelect = ReadListPrint(view);
      if (!SelectTreeItem(view, item, limits)) return false;
      selected = true;
      if (!folderChanged) events.FolderChanging();
      folderChanged = true;
    }
  }
  if (item == 0) return false;
  state.FLastFolderItem = item;
  state.FLastFolderPath = GetFolderPath(view, item);
  const bool byItemData = !rootSwitched && m.ItemParam != -1;
  if (!folderChanged) {
    state.FLastMailIndex = FindMail(view, m, byItemData, events);
    return state.FLastMailIndex >= 0;
  }

  // The host may fill its list after the selection returned. The list is the new folder's once it holds
  // rows and differs from what it showed before the jump and before the selection; a folder that looks
  // like the one before (both empty) is searched when the bound is reached.
  const auto listed = [&](const ListPrint& p) {
    return p.count > 0 && p != before && !(selected && p == beforeSelect);
  };
  Patience fill(view, limits.listFillMs);
  ListPrint print = ReadListPrint(view);
  while (!listed(print) && fill.Wait()) print = ReadListPrint(view);
  int row = FindMail(view, m, byItemData, events);
  // A list filled in steps may still bring the mail.
  Patience settle(view, limits.listSettleMs);
  while (row < 0 && settle.Wait()) {
    const ListPrint now = ReadListPrint(view);
    if (now == print) continue;
    print = now;
    row = FindMail(view, m, byItemData, events);
  }
  state.FLastMailIndex = row;
  return row >= 0;
}

}  // namespace retracer
