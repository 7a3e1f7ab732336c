// A tree-view control of a dialog, seen as items with a text, two images and a number of our own: adding,
// walking, moving a branch, and the drag and drop and label editing the dialog drives from its
// notifications.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

namespace retracer::win {

class TreeView {
 public:
  // The control is the dialog's; this object does not own it.
  void Attach(HWND tree) { tree_ = tree; }
  HWND hwnd() const { return tree_; }

  // A new item below `parent` (TVI_ROOT for a top-level item), after `after` (TVI_FIRST, TVI_LAST or a
  // sibling).
  HTREEITEM Add(HTREEITEM parent, const std::string& text, int image, int selectedImage, LPARAM data,
                HTREEITEM after = TVI_LAST);
  // Removes the item with its branch.
  void Delete(HTREEITEM item);
  void Clear();

  HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
  HTREEITEM Parent(HTREEITEM item) const { return Next(item, TVGN_PARENT); }
  HTREEITEM FirstChild(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
  HTREEITEM NextSibling(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
  HTREEITEM PreviousSibling(HTREEITEM item) const { return Next(item, TVGN_PREVIOUS); }
  HTREEITEM Selected() const { return Next(nullptr, TVGN_CARET); }
  // Depth below the top: a top-level item is 0.
  int Level(HTREEITEM item) const;
  // True when `ancestor` is `item` itself or lies above it.
  bool Contains(HTREEITEM ancestor, HTREEITEM item) const;
  int Count() const { return static_cast<int>(SendMessageA(tree_, TVM_GETCOUNT, 0, 0)); }

  std::string Text(HTREEITEM item) const;
  void SetText(HTREEITEM item, const std::string& text);
  LPARAM Data(HTREEITEM item) const;
  void SetImages(HTREEITEM item, int image, int selectedImage);

  void Select(HTREEITEM item) { SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }
  void Expand(HTREEITEM item, bool expand);
  // The item and its whole branch.
  void ExpandAll(HTREEITEM item, bool expand);
  void EditLabel(HTREEITEM item) { SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)); }
  // The item under a point of the control's client area, or null.
  HTREEITEM HitTest(POINT client) const;
  // The rectangle of the item's label in the client area; empty when the item is not shown.
  RECT LabelRect(HTREEITEM item) const;

  // Moves the item with its branch below `parent`, after `after`; its texts, images, data and expanded
  // state go with it. The control cannot move items, so the branch is built anew: the result is the moved
  // item's new handle. A move into the item's own branch does nothing (the item itself comes back).
  HTREEITEM Move(HTREEITEM item, HTREEITEM parent, HTREEITEM after);

  // Drag and drop: the dialog starts it on TVN_BEGINDRAG and forwards its mouse moves and the release of the
  // button while Dragging() is true (the dialog has the mouse captured meanwhile).
  void BeginDrag(const NMTREEVIEWA& info);
  bool Dragging() const { return dragged_ != nullptr; }
  HTREEITEM DraggedItem() const { return dragged_; }
  // Marks the item under the pointer (screen coordinates) as the drop target and returns it.
  HTREEITEM DragOver(POINT screen);
  // Ends the drag; the drop target, or null when there is none.
  HTREEITEM EndDrag();

  // The text a label edit ended with (TVN_ENDLABELEDIT), or nothing when it was cancelled.
  static std::optional<std::string> EditedText(const NMTVDISPINFOA& info);

 private:
  HTREEITEM Next(HTREEITEM item, UINT relation) const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM after);

  HWND tree_ = nullptr;
  HTREEITEM dragged_ = nullptr;
  HIMAGELIST dragImage_ = nullptr;
};

}  // namespace retracer::win
