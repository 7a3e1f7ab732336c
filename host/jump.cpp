// The jump to a mail in the host.
#include "host/jump.h"

#include "core/text.h"
#include "host/readers.h"

namespace retracer {
namespace {

constexpr int kKeySearchBytes = 1024;

void SetRow(HostView& view, int row, bool selected) { view.ListSetRowState(row, selected); }

// Deselects the first selected row and selects `row`, made visible first.
void MoveSelectionTo(HostView& view, int row) {
  view.ListEnsureVisible(row);
  const int sel = view.ListGetNextItem(-1, HostView::kSelected);
  if (sel >= 0) SetRow(view, sel, false);
  SetRow(view, row, true);
}

// The child (or, with `first` a root, the root) of the tree labelled `label`; 0 when none.
TreeItem FindSibling(HostView& view, TreeItem first, const std::string& label) {
  // A control answering garbage could chain its items in a loop; no real folder level is this long.
  constexpr int kMaxSiblings = 100000;
  int n = 0;
  for (TreeItem item = first; item != 0 && n < kMaxSiblings; item = view.TreeGetNextItem(TreeRelation::Next, item), ++n)
    if (view.TreeItemText(item) == label) return item;
  return 0;
}

}  // namespace

bool SelectTreeItem(HostView& view, TreeItem item, const JumpLimits& limits) {
  if (!view.TreeIsWindow()) return false;
  HostView::BufferHold hold(view);
  view.TreeEnsureVisible(item);
  const uint32_t start = view.TickCount();
  while (!view.TreeSelectItem(item)) {
    if (view.TickCount() - start >= limits.selectRetryMs || !view.TreeIsWindow()) return false;
    view.WaitForEvents(10);
  }
  return true;
}

void ClearListSelection(HostView& view) {
  if (!view.ListIsWindow()) return;
  HostView::BufferHold hold(view);
  const int sel = view.ListGetNextItem(-1, HostView::kSelected);
  if (sel >= 0) SetRow(view, sel, false);
}

int SelectMailByParam(HostView& view, int32_t param) {
  if (!view.ListIsWindow()) return -1;
  HostView::BufferHold hold(view);
  const int found = view.ListFindParam(param);
  if (found >= 0) MoveSelectionTo(view, found);
  return found;
}

int SelectMailByKey(HostView& view, const std::string& key, bool useDateColumn, JumpEvents& events) {
  events.AddLogLine(key);
  if (!view.ListIsWindow()) return -1;
  HostView::BufferHold hold(view);
  const int count = view.ListItemCount();
  int found = -1;
  for (int row = 0; row < count; ++row) {
    const std::string text = view.ListSubItemText(row, useDateColumn ? 3 : 1, kKeySearchBytes);
    if (!BeginsWith(key, text)) continue;
    if (text + "@" + view.ListSubItemText(row, 4, kKeySearchBytes) == key) {
      found = row;
      break;
    }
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

void JumpToMail(HostView& view, MailRef m, JumpState& state, JumpEvents& events, const JumpLimits& limits) {
  HostView::BufferHold hold(view);
  bool rootSwitched = false;
  TreeItem item = GetSelectedFolderItem(view);
  if (GetFolderPath(view, item) != m.Folder) {
    events.FolderChanging();
    const std::string path = m.Folder.empty() ? std::string() : m.Folder.substr(1);
    const size_t sep = path.find('\\');
    const std::string root = sep == std::string::npos ? std::string() : path.substr(0, sep);
    std::string rest = sep == std::string::npos ? path : path.substr(sep + 1);

    if (GetFirstRootText(view) == root) {
      item = view.TreeGetNextItem(TreeRelation::Root, 0);
    } else {
      rootSwitched = true;
      events.RootSwitched();
      const TreeItem rootItem = FindSibling(view, view.TreeGetNextItem(TreeRelation::Root, 0), root);
      if (rootItem == 0) return;
      if (!SelectTreeItem(view, rootItem, limits)) return;
      // The host opens the root's mailbox and moves the selection to a folder in it; wait for that.
      const uint32_t start = view.TickCount();
      while (view.TreeIsWindow() && view.TreeGetNextItem(TreeRelation::Caret, 0) == rootItem) {
        if (view.TickCount() - start >= limits.rootMoveMs) return;
        view.WaitForEvents(20);
      }
      // The host may rebuild its tree for the opened mailbox (it becomes the first root, with new item
      // handles): the root is looked up anew by its label.
      item = FindSibling(view, view.TreeGetNextItem(TreeRelation::Root, 0), root);
      if (item == 0) return;
    }

    while (!rest.empty()) {
      const size_t next = rest.find('\\');
      const std::string component = rest.substr(0, next);
      item = FindSibling(view, view.TreeGetNextItem(TreeRelation::Child, item), component);
      if (item == 0) return;
      rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
    }
    if (!SelectTreeItem(view, item, limits)) return;
  }

  if (item == 0) return;
  state.FLastFolderItem = item;
  ClearListSelection(view);
  const bool byKey = rootSwitched || m.ItemParam == -1;
  if (!byKey) state.FLastMailIndex = SelectMailByParam(view, m.ItemParam);
  if (byKey || state.FLastMailIndex < 0) {
    state.FLastMailIndex = BeginsWith(m.ListKey, "@") ? SelectMailByKey(view, m.Subject + m.ListKey, false, events)
                                                      : SelectMailByKey(view, m.ListKey, true, events);
  }
}

}  // namespace retracer
