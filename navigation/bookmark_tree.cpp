// The bookmark editor's tree.
#include "navigation/bookmark_tree.h"

#include <algorithm>

namespace retracer {

BookmarkTree::BookmarkTree(const BookmarkArray& slots, bool chooseFolder, CaptionOptions captions,
                           std::string rootLabel)
    : slots_(slots), chooseFolder_(chooseFolder), captions_(std::move(captions)), rootLabel_(std::move(rootLabel)) {
  // Node 0 is the root with slot -1, pushed first so that kRoot indexes it. The loop stops at the
  // first unused slot, and AddSlotNode moves s past a folder's descendants, so each pass begins at
  // the next top-level entry.
  nodes_.push_back(Node{});
  for (int s = 0; s < kBookmarkSlots && SlotInUse(slots_[s]); ++s) AddSlotNode(kRoot, s);
  if (chooseFolder_) {
    // While choosing a folder only the root starts open; in edit mode every node starts expanded.
    nodes_[kRoot].expanded = true;
  } else {
    ExpandAll();
  }
}

BookmarkTree::NodeId BookmarkTree::AddNode(NodeId parent, int slot, size_t position) {
  // Ids are indexes into nodes_. Removed nodes stay in the vector, marked dead, so an id is never
  // handed out twice.
  const NodeId id = static_cast<NodeId>(nodes_.size());
  Node node;
  node.slot = slot;
  nodes_.push_back(std::move(node));
  Insert(id, parent, position);
  return id;
}

void BookmarkTree::AddSlotNode(NodeId parent, int& s) {
  const BookmarkEntry& b = slots_[s];
  // A placeholder gets no node, and Result reads only nodes, so a confirmed edit drops it.
  if (IsPlaceholder(b)) return;  // it keeps its slot and shows nothing
  if (IsBookmarkFolder(b)) {
    const NodeId node = AddNode(parent, s, Children(parent).size());
    // s becomes the last slot the folder's branch took, so the caller's ++s resumes after the
    // branch.
    s = AddChildNodes(node, s);
    return;
  }
  // Mail bookmarks are not shown while a folder is chosen.
  if (!chooseFolder_) AddNode(parent, s, Children(parent).size());
}

int BookmarkTree::AddChildNodes(NodeId node, int s) {
  const int32_t base = slots_[s].Level;
  int last = s;
  // Stops at the first unused slot or the first slot not deeper than the folder; i = last + 1
  // skips what a nested folder took. Example: folder at slot 2 with Level 0, slots 3 (folder, 1),
  // 4 (2), 5 (1), 6 (0): slot 3 takes 4, then 5 is added, 6 stops, and 5 is returned.
  for (int i = s + 1; i < kBookmarkSlots && SlotInUse(slots_[i]) && slots_[i].Level > base; i = last + 1) {
    last = i;
    AddSlotNode(node, last);
  }
  return last;
}

void BookmarkTree::SetExpanded(NodeId n, bool expanded) {
  // Dead or out-of-range ids are ignored, as is any attempt to collapse the root.
  if (!Exists(n) || (n == kRoot && !expanded)) return;  // the root stays open
  nodes_[n].expanded = expanded;
}

int BookmarkTree::Depth(NodeId n) const {
  int depth = 0;
  // Counts ancestors, so the root is 0 and a top-level node is 1; Result and NewFolder store this
  // as Level.
  for (NodeId p = Parent(n); p != kNone; p = Parent(p)) ++depth;
  return depth;
}

bool BookmarkTree::Contains(NodeId ancestor, NodeId n) const {
  for (NodeId p = n; p != kNone; p = Parent(p))
    if (p == ancestor) return true;
  return false;
}

BookmarkTree::NodeId BookmarkTree::FindSlot(int slot) const {
  // A linear search that skips dead nodes, so a slot number reused by a new folder finds only the
  // live node.
  if (slot < 0) return kRoot;
  for (size_t i = 1; i < nodes_.size(); ++i)
    if (nodes_[i].alive && nodes_[i].slot == slot) return static_cast<NodeId>(i);
  return kNone;
}

std::vector<BookmarkTree::NodeId> BookmarkTree::TreeOrder() const {
  std::vector<NodeId> order;
  // Children go on the stack in reverse so the first child is popped first, giving preorder: a
  // folder, its contents, then its next sibling; the root itself is never emitted.
  std::vector<NodeId> stack(Children(kRoot).rbegin(), Children(kRoot).rend());
  while (!stack.empty()) {
    const NodeId n = stack.back();
    stack.pop_back();
    order.push_back(n);
    stack.insert(stack.end(), Children(n).rbegin(), Children(n).rend());
  }
  return order;
}

std::string BookmarkTree::Label(NodeId n) const {
  if (n == kRoot) return rootLabel_;
  return BookmarkCaption(slots_[nodes_[n].slot], captions_);
}

int BookmarkTree::Image(NodeId n) const {
  if (n == kRoot) return kImgBookmarkRoot;
  if (IsFolder(n)) return kImgBookmarkFolder;
  return IsUnresolved(slots_[nodes_[n].slot]) ? kImgBookmarkUnresolved : kImgBookmarkMail;
}

int BookmarkTree::SelectedImage(NodeId n) const {
  const int image = Image(n);
  // The selected picture is the next index (0 to 1, 2 to 3, 4 to 5); the unresolved picture has no
  // selected form and stays as it is.
  return image == kImgBookmarkUnresolved ? image : image + 1;
}

bool BookmarkTree::CanErase(NodeId selected) const {
  // A mail caption is never empty, so only a folder with an empty name has an empty label and
  // cannot be erased.
  return !chooseFolder_ && Exists(selected) && selected != kRoot && !Label(selected).empty();
}

bool BookmarkTree::CanRename(NodeId selected) const {
  return Exists(selected) && selected != kRoot && IsFolder(selected);
}

int BookmarkTree::FindFreeSlot() const {
  // Erase empties only the top node's slot; the slots of its removed descendants keep their Level
  // and stay taken.
  for (int s = 0; s < kBookmarkSlots; ++s)
    if (!SlotInUse(slots_[s])) return s;
  return -1;
}

size_t BookmarkTree::IndexOf(NodeId n) const {
  const std::vector<NodeId>& siblings = Children(Parent(n));
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
}

void BookmarkTree::Detach(NodeId n) {
  std::vector<NodeId>& siblings = nodes_[Parent(n)].children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), n));
  nodes_[n].parent = kNone;
}

void BookmarkTree::Insert(NodeId n, NodeId parent, size_t position) {
  std::vector<NodeId>& siblings = nodes_[parent].children;
  // A position past the end is clamped, so callers may append by passing any large index.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())), n);
  nodes_[n].parent = parent;
}

// Only marks the branch dead; the slots of its nodes are left as they are.
void BookmarkTree::Remove(NodeId n) {
  Detach(n);
  std::vector<NodeId> stack{n};
  while (!stack.empty()) {
    const NodeId m = stack.back();
    stack.pop_back();
    nodes_[m].alive = false;
    stack.insert(stack.end(), Children(m).begin(), Children(m).end());
  }
}

BookmarkTree::NodeId BookmarkTree::NewFolder(NodeId selected, const std::string& name) {
  const int slot = FindFreeSlot();
  if (chooseFolder_ || slot < 0 || name.empty()) return kNone;
  NodeId parent = kRoot;
  size_t position = Children(kRoot).size();
  // Selected folder: appended as its last child. Selected mail at index 2: inserted at index 2 of
  // its parent, just above it. Nothing or the root selected: appended at the root's end.
  if (Exists(selected) && selected != kRoot) {
    if (IsFolder(selected)) {
      parent = selected;
      position = Children(selected).size();
    } else {
      parent = Parent(selected);
      position = IndexOf(selected);
    }
  }
  const NodeId node = AddNode(parent, slot, position);
  slots_[slot] = BookmarkEntry{"\\\\" + name, "", "", "", Depth(node)};
  // The parent is opened so that the new folder can be seen.
  nodes_[parent].expanded = true;
  return node;
}

void BookmarkTree::Erase(NodeId n) {
  if (!Exists(n) || n == kRoot) return;
  slots_[nodes_[n].slot] = BookmarkEntry{};
  Remove(n);
}

bool BookmarkTree::Rename(NodeId n, const std::string& name) {
  if (chooseFolder_ || !CanRename(n) || name.empty()) return false;
  // The whole entry is rebuilt, so only the new name and the current depth remain.
  slots_[nodes_[n].slot] = BookmarkEntry{"\\\\" + name, "", "", "", Depth(n)};
  return true;
}

bool BookmarkTree::MoveUp(NodeId n) {
  if (!Exists(n) || n == kRoot) return false;
  const size_t i = IndexOf(n);
  if (i == 0) return false;
  std::vector<NodeId>& siblings = nodes_[Parent(n)].children;
  std::swap(siblings[i - 1], siblings[i]);
  nodes_[Parent(n)].expanded = true;
  return true;
}

bool BookmarkTree::MoveDown(NodeId n) {
  if (!Exists(n) || n == kRoot) return false;
  const size_t i = IndexOf(n);
  std::vector<NodeId>& siblings = nodes_[Parent(n)].children;
  if (i + 1 >= siblings.size()) return false;
  std::swap(siblings[i], siblings[i + 1]);
  nodes_[Parent(n)].expanded = true;
  return true;
}

bool BookmarkTree::MoveToParent(NodeId n) {
  if (!Exists(n) || n == kRoot || Parent(n) == kRoot) return false;
  const NodeId folder = Parent(n);
  const NodeId grandparent = Parent(folder);
  Detach(n);
  // The folder's index in the grandparent does not change when n is detached, so n lands just
  // above the folder it left.
  Insert(n, grandparent, IndexOf(folder));
  nodes_[grandparent].expanded = true;
  return true;
}

bool BookmarkTree::MoveToNextChild(NodeId n) {
  if (!Exists(n) || n == kRoot) return false;
  const std::vector<NodeId>& siblings = Children(Parent(n));
  // n becomes the first child of the first later sibling that already has children. Example: [n,
  // mail, empty folder, folder B] puts n first in B; empty folders and mail are passed over.
  for (size_t i = IndexOf(n) + 1; i < siblings.size(); ++i) {
    const NodeId target = siblings[i];
    if (Children(target).empty()) continue;
    Detach(n);
    Insert(n, target, 0);
    nodes_[target].expanded = true;
    return true;
  }
  return false;
}

bool BookmarkTree::AcceptsDrop(NodeId dragged, NodeId target) const {
  return !chooseFolder_ && Exists(dragged) && dragged != kRoot && !Label(dragged).empty() && Exists(target) &&
         target != dragged;
}

bool BookmarkTree::Drop(NodeId dragged, NodeId target) {
  // Contains rejects a drop onto any node inside the dragged branch.
  if (!AcceptsDrop(dragged, target) || Contains(dragged, target)) return false;
  const NodeId from = Parent(dragged);
  // When the drag would empty a non-root folder and every slot is taken, the drop is refused.
  if (from != kRoot && Children(from).size() == 1 && FindFreeSlot() < 0) return false;
  if (IsFolder(target)) {
    Detach(dragged);
    Insert(dragged, target, 0);
    nodes_[target].expanded = true;
    // After dragged becomes the folder's first child, the first child with an empty label is
    // erased with its branch. Remove detaches it from this same children vector, so the loop must
    // break at once.
    for (const NodeId c : Children(target)) {
      if (!Label(c).empty()) continue;
      slots_[nodes_[c].slot] = BookmarkEntry{};
      Remove(c);
      break;
    }
    return true;
  }
  // On a non-folder target, dragged goes just above the target. IndexOf is read after Detach, so
  // an earlier position of dragged among the same siblings is already gone.
  const NodeId parent = Parent(target);
  Detach(dragged);
  Insert(dragged, parent, IndexOf(target));
  nodes_[parent].expanded = true;
  if (Label(target).empty()) {
    slots_[nodes_[target].slot] = BookmarkEntry{};
    Remove(target);
  }
  return true;
}

void BookmarkTree::ExpandAll() {
  for (Node& n : nodes_) n.expanded = true;
}

void BookmarkTree::CollapseAll() {
  for (Node& n : nodes_) n.expanded = false;
  nodes_[kRoot].expanded = true;
}

BookmarkArray BookmarkTree::Result() const {
  BookmarkArray out;
  size_t next = 0;
  // Example: root holding F (slot 7, containing M at slot 2), then N (slot 0), gives out[0] = slot
  // 7 with Level 1, out[1] = slot 2 with Level 2, out[2] = slot 0 with Level 1; the rest stay
  // empty with Level -1.
  for (const NodeId n : TreeOrder()) {
    if (next >= out.size()) break;
    out[next] = slots_[nodes_[n].slot];
    out[next].Level = Depth(n);
    ++next;
  }
  return out;
}

}  // namespace retracer
