// The in-memory host.
#include "tests/support/fake_host.h"

#include <algorithm>

namespace retracer::testing {

TreeItem FakeHost::AddFolder(TreeItem parent, const std::string& label) {
  // Handles step by 0x10 from 0x1000, so the first is 0x1010. A handle is never 0, which stays
  // free to mean a root's parent or no item.
  const TreeItem h = nextHandle_ += 0x10;
  nodes_[h] = Node{label, parent, {}};
  if (parent == 0) {
    roots_.push_back(h);
  } else {
    nodes_[parent].children.push_back(h);
  }
  return h;
}

void FakeHost::ShowFolder(TreeItem item) {
  caret_ = item;
  // With fillLater the list keeps the previous folder's rows until WaitForEvents fills it.
  if (!fillLater) {
    listed_ = item;
    focused_ = -1;
    selected_.assign(CurrentRows().size(), false);
  }
  pendingMove_ = 0;
  // A registered root sets a pending move to its target, or to its first child when the target is
  // 0. children.at(0) throws if that root has no child.
  if (auto it = rootMoves_.find(item); it != rootMoves_.end() && !neverMoveFromRoot)
    pendingMove_ = it->second != 0 ? it->second : nodes_[item].children.at(0);
}

void FakeHost::UserSelectFolder(TreeItem item) { ShowFolder(item); }

std::map<TreeItem, TreeItem> FakeHost::RebuildTree() {
  std::map<TreeItem, TreeItem> renamed;
  // New handles are handed out in the order of the old handles. Any handle not in nodes_ (other
  // than 0) makes renamed.at throw.
  for (const auto& [old, node] : nodes_) renamed[old] = nextHandle_ += 0x10;
  const auto map = [&](TreeItem h) { return h == 0 ? 0 : renamed.at(h); };
  std::map<TreeItem, Node> nodes;
  for (auto& [old, node] : nodes_) {
    Node n{node.label, map(node.parent), {}};
    for (TreeItem c : node.children) n.children.push_back(map(c));
    nodes[map(old)] = n;
  }
  nodes_ = std::move(nodes);
  for (TreeItem& r : roots_) r = map(r);
  std::map<TreeItem, std::vector<FakeRow>> rows;
  for (auto& [old, list] : rows_)
    if (old) rows[map(old)] = std::move(list);
  rows_ = std::move(rows);
  std::map<TreeItem, TreeItem> moves;
  for (auto& [from, to] : rootMoves_) moves[map(from)] = map(to);
  rootMoves_ = std::move(moves);
  caret_ = map(caret_);
  listed_ = map(listed_);
  pendingMove_ = map(pendingMove_);
  return renamed;
}

void FakeHost::UserFocusRow(int row) {
  std::fill(selected_.begin(), selected_.end(), false);
  focused_ = row;
  // Row -1 clears focus and selection. A row past the list throws through at().
  if (row >= 0) selected_.at(row) = true;
}

int FakeHost::selectedRow() const {
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) return static_cast<int>(i);
  return -1;
}

// Reads the rows of the selected folder (caret_), not of the listed one.
const FakeRow* FakeHost::focusedMail() const {
  auto it = rows_.find(caret_);
  if (focused_ < 0 || it == rows_.end() || focused_ >= static_cast<int>(it->second.size())) return nullptr;
  return &it->second[focused_];
}

TreeItem FakeHost::TreeGetNextItem(TreeRelation relation, TreeItem item) {
  // While the tree is gone or the host is hung, every relation answers 0, and Hung counts one more
  // unanswered request.
  if (!treeAlive || Hung()) return 0;
  switch (relation) {
    case TreeRelation::Root: return roots_.empty() ? 0 : roots_.front();
    case TreeRelation::Caret: return caret_;
    case TreeRelation::Parent: return nodes_.count(item) ? nodes_[item].parent : 0;
    case TreeRelation::Child: return nodes_.count(item) && !nodes_[item].children.empty() ? nodes_[item].children[0] : 0;
    case TreeRelation::Next: {
      if (!nodes_.count(item)) return 0;
      // The siblings are the parent's children, or the roots for a root. The last sibling gives 0.
      const std::vector<TreeItem>& siblings = nodes_[item].parent ? nodes_[nodes_[item].parent].children : roots_;
      auto it = std::find(siblings.begin(), siblings.end(), item);
      return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : 0;
    }
  }
  return 0;
}

std::string FakeHost::TreeItemText(TreeItem item) {
  if (!treeAlive || Hung() || !nodes_.count(item)) return "";
  return nodes_[item].label;
}

bool FakeHost::TreeSelectItem(TreeItem item) {
  // Every call is counted, refused ones too. Reselecting the current caret is recorded without
  // refilling the list or setting a new move.
  ++selectItemCalls;
  if (!treeAlive || Hung() || !nodes_.count(item)) return false;
  if (refuseSelections > 0) {
    --refuseSelections;
    return false;
  }
  if (item != caret_) ShowFolder(item);
  selections.push_back(item);
  return true;
}

int FakeHost::ListGetNextItem(int start, int flags) {
  if (!listAlive || Hung()) return -1;
  // The focused row is reported only when it lies after `start`, so start -1 finds focus on row 0.
  if (flags & kFocused) return focused_ > start ? focused_ : -1;
  for (int i = start + 1; i < static_cast<int>(selected_.size()); ++i)
    if (selected_[i]) return i;
  return -1;
}

std::string FakeHost::ListSubItemText(int row, int subItem, int bufferBytes) {
  if (!listAlive || Hung() || row < 0 || row >= static_cast<int>(CurrentRows().size())) return "";
  const FakeRow& r = CurrentRows()[row];
  const std::string& text = subItem == 1 ? r.subject : subItem == 3 ? r.date : subItem == 4 ? r.size : std::string();
  // Keeps bufferBytes - 1 characters for the terminator. For example, bufferBytes 4 gives "abc"
  // from "abcdef". Sub-items other than 1, 3 and 4 are empty.
  return text.substr(0, static_cast<size_t>(bufferBytes - 1));
}

int32_t FakeHost::ListItemParam(int row) {
  if (!listAlive || Hung() || row < 0 || row >= static_cast<int>(CurrentRows().size())) return 0;
  return CurrentRows()[row].param;
}

int FakeHost::ListFindParam(int32_t param) {
  if (!listAlive || Hung()) return -1;
  for (size_t i = 0; i < CurrentRows().size(); ++i)
    if (CurrentRows()[i].param == param) return static_cast<int>(i);
  return -1;
}

void FakeHost::ListSetRowState(int row, bool selectedAndFocused) {
  // The bound is the selection vector, which can differ from the rows' count until a pending fill.
  if (!listAlive || Hung() || row < 0 || row >= static_cast<int>(selected_.size())) return;
  selected_[row] = selectedAndFocused;
  if (selectedAndFocused) {
    focused_ = row;
  } else if (focused_ == row) {
    focused_ = -1;
  }
}

void FakeHost::WaitForEvents(uint32_t maxMs) {
  clock_ += maxMs;
  if (listed_ != caret_) {  // the posted fill
    listed_ = caret_;
    focused_ = -1;
    selected_.assign(CurrentRows().size(), false);
  }
  // The host opens the root's mailbox "a moment later".
  if (pendingMove_ != 0 && clock_ % 40 == 0) ShowFolder(pendingMove_);
}

}  // namespace retracer::testing
