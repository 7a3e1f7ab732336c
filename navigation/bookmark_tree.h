// The bookmark editor's tree, apart from its window: built from the slots, rearranged by the editor's
// commands, and read back in tree order when the editor is confirmed. Nodes are numbered; node 0 is the
// root ("Bookmark"), every other node stands for one slot of the editor's own copy of the slots.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "navigation/bookmarks.h"

namespace retracer {

class BookmarkTree {
 public:
  using NodeId = int;
  static constexpr NodeId kRoot = 0;
  static constexpr NodeId kNone = -1;

  // In folder-choosing mode only the root and the bookmark folders are shown, and nothing is edited.
  BookmarkTree(const BookmarkArray& slots, bool chooseFolder, CaptionOptions captions, std::string rootLabel);

  const BookmarkArray& slots() const { return slots_; }
  BookmarkEntry& SlotOf(NodeId n) { return slots_[static_cast<size_t>(nodes_[n].slot)]; }
  bool chooseFolder() const { return chooseFolder_; }

  // The tree's shape.
  bool Exists(NodeId n) const { return n >= 0 && n < static_cast<int>(nodes_.size()) && nodes_[n].alive; }
  int Slot(NodeId n) const { return nodes_[n].slot; }  // -1 for the root
  NodeId Parent(NodeId n) const { return nodes_[n].parent; }
  const std::vector<NodeId>& Children(NodeId n) const { return nodes_[n].children; }
  bool Expanded(NodeId n) const { return nodes_[n].expanded; }
  void SetExpanded(NodeId n, bool expanded);
  int Depth(NodeId n) const;
  // True when `ancestor` is `n` or lies above it.
  bool Contains(NodeId ancestor, NodeId n) const;
  bool IsFolder(NodeId n) const { return n == kRoot || IsBookmarkFolder(slots_[nodes_[n].slot]); }
  // The node of a slot; kNone when the slot has none (-1 gives the root).
  NodeId FindSlot(int slot) const;
  // Every node but the root, in tree order (a folder before its contents).
  std::vector<NodeId> TreeOrder() const;

  std::string Label(NodeId n) const;
  // The picture of a node, and the one it shows while selected.
  int Image(NodeId n) const;
  int SelectedImage(NodeId n) const;

  // What the selection allows.
  bool CanErase(NodeId selected) const;
  bool CanRename(NodeId selected) const;
  bool CanJump(NodeId selected) const { return CanErase(selected) && !CanRename(selected); }

  // The first slot that no entry holds; -1 when every slot is taken.
  int FindFreeSlot() const;
  // A new folder placed by the selection: at the end of the root or of a selected folder, or just above a
  // selected mail bookmark. kNone when no slot is free or the name is empty.
  NodeId NewFolder(NodeId selected, const std::string& name);
  // Frees the node's slot and removes it with its branch (the branch's slots stay taken until the editor
  // closes).
  void Erase(NodeId n);
  // A folder's new name; an empty name changes nothing. False when nothing changed.
  bool Rename(NodeId n, const std::string& name);

  // The moves of the toolbar and of Alt+arrows; false when the move cannot be made. Each leaves the node's
  // new parent expanded; a node never moves into its own branch.
  bool MoveUp(NodeId n);
  bool MoveDown(NodeId n);
  bool MoveToParent(NodeId n);
  bool MoveToNextChild(NodeId n);
  // Drag and drop: whether a drop of `dragged` on `target` is accepted, and the drop itself.
  bool AcceptsDrop(NodeId dragged, NodeId target) const;
  bool Drop(NodeId dragged, NodeId target);

  void ExpandAll();
  // Everything collapsed but the root's first level.
  void CollapseAll();

  // The slots as the tree orders them (edit mode's result): each node's entry in turn from slot 0 with its
  // depth as Level, every other slot empty.
  BookmarkArray Result() const;

 private:
  struct Node {
    int slot = -1;
    NodeId parent = kNone;
    std::vector<NodeId> children;
    bool expanded = false;
    bool alive = true;
  };

  NodeId AddNode(NodeId parent, int slot, size_t position);
  // Adds the entries below folder slot `s`; the last slot consumed.
  int AddChildNodes(NodeId node, int s);
  void AddSlotNode(NodeId parent, int& s);
  void Detach(NodeId n);
  void Insert(NodeId n, NodeId parent, size_t position);
  size_t IndexOf(NodeId n) const;
  void Remove(NodeId n);  // the node and its branch

  BookmarkArray slots_;
  bool chooseFolder_;
  CaptionOptions captions_;
  std::string rootLabel_;
  std::vector<Node> nodes_;
};

}  // namespace retracer
