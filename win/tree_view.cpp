// The tree-view wrapper.
#include "win/tree_view.h"

#include <cstring>

namespace retracer::win {
namespace {

// Item texts read back by Text and CopyBranch are cut to fit this many bytes, the terminator
// included.
constexpr int kTextBytes = 1024;

}  // namespace

HTREEITEM TreeView::Add(HTREEITEM parent, const std::string& text, int image, int selectedImage, LPARAM data,
                        HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  // The item structure wants a writable pointer, so the text is copied into a local that lives
  // until SendMessageA returns. The control keeps its own copy of the label.
  std::string label = text;
  insert.item.pszText = label.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  // The result is null when the control refuses the insertion.
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TreeView::Delete(HTREEITEM item) {
  if (item) SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

// TVI_ROOT passed to TVM_DELETEITEM removes every item of the control.
void TreeView::Clear() { SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

int TreeView::Level(HTREEITEM item) const {
  // The count starts at -1 because the loop also counts the item itself. A top-level item takes
  // one step before its parent is null, which gives 0. A null item gives -1.
  int level = -1;
  for (HTREEITEM i = item; i; i = Parent(i)) ++level;
  return level;
}

bool TreeView::Contains(HTREEITEM ancestor, HTREEITEM item) const {
  // The walk starts at the item itself, so Contains(x, x) is true.
  for (HTREEITEM i = item; i; i = Parent(i))
    if (i == ancestor) return true;
  return false;
}

std::string TreeView::Text(HTREEITEM item) const {
  // The buffer is zeroed so that a failed request returns an empty string.
  char buffer[kTextBytes] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = kTextBytes;
  SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

void TreeView::SetText(HTREEITEM item, const std::string& text) {
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  std::string label = text;
  tv.pszText = label.data();
  SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

LPARAM TreeView::Data(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}

void TreeView::SetImages(HTREEITEM item, int image, int selectedImage) {
  TVITEMA tv{};
  tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = item;
  tv.iImage = image;
  tv.iSelectedImage = selectedImage;
  SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

void TreeView::Expand(HTREEITEM item, bool expand) {
  SendMessageA(tree_, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
}

void TreeView::ExpandAll(HTREEITEM item, bool expand) {
  // Children are handled before their parent, so the whole branch below has its state when the
  // item itself opens or closes.
  for (HTREEITEM child = FirstChild(item); child; child = NextSibling(child)) ExpandAll(child, expand);
  Expand(item, expand);
}

HTREEITEM TreeView::HitTest(POINT client) const {
  TVHITTESTINFO hit{};
  hit.pt = client;
  SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return (hit.flags & TVHT_ONITEM) ? hit.hItem : nullptr;
}

RECT TreeView::LabelRect(HTREEITEM item) const {
  // The request carries the item in the rectangle's place.
  RECT r{};
  static_assert(sizeof r >= sizeof item);
  // TVM_GETITEMRECT reads the item handle from the first bytes of the RECT and overwrites them
  // with the result. With wParam TRUE it measures the label only. It returns 0 when the item is
  // not shown.
  std::memcpy(&r, &item, sizeof item);
  if (!SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return RECT{};
  return r;
}

HTREEITEM TreeView::CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
  char buffer[kTextBytes] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = kTextBytes;
  // Only the expanded bit is read, which is the only part of the state that is carried over.
  tv.stateMask = TVIS_EXPANDED;
  SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  // The copy is inserted before its children so that they have a parent to go under.
  const HTREEITEM copy = Add(parent, buffer, tv.iImage, tv.iSelectedImage, tv.lParam, after);
  HTREEITEM last = TVI_FIRST;
  // Each child goes after the copy made just before it. For children A, B, C, A' goes first, B'
  // after A', and C' after B', which keeps their order.
  for (HTREEITEM child = FirstChild(item); child; child = NextSibling(child)) last = CopyBranch(child, copy, last);
  // The expanded state is restored last, once the copy's children exist.
  if (tv.state & TVIS_EXPANDED) Expand(copy, true);
  return copy;
}

HTREEITEM TreeView::Move(HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
  // A null item, or a parent that is the item or lies below it, returns the item unchanged.
  // TVI_ROOT is not a real item, so it skips the ancestor check.
  if (!item || (parent != TVI_ROOT && Contains(item, parent))) return item;
  // The selection is read before the delete, because deleting the selected item moves the
  // selection.
  const bool wasSelected = Selected() == item;
  const HTREEITEM moved = CopyBranch(item, parent, after);
  // After this, the old handles of the item and its whole branch are invalid.
  Delete(item);
  if (wasSelected) Select(moved);
  return moved;
}

void TreeView::BeginDrag(const NMTREEVIEWA& info) {
  dragged_ = info.itemNew.hItem;
  Select(dragged_);
  // This can give null. The drag then goes on without a picture, and every image-list call below
  // checks dragImage_ first.
  dragImage_ =
      reinterpret_cast<HIMAGELIST>(SendMessageA(tree_, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(dragged_)));
  if (dragImage_) {
    ImageList_BeginDrag(dragImage_, 0, 0, 0);
    POINT p = info.ptDrag;
    ClientToScreen(tree_, &p);
    // With a null window, ImageList_DragEnter takes screen coordinates, which is why ptDrag is
    // converted from client coordinates above.
    ImageList_DragEnter(nullptr, p.x, p.y);
  }
  // The capture goes to the dialog, so mouse moves and the button release reach it while
  // Dragging() is true.
  SetCapture(GetParent(tree_));
}

HTREEITEM TreeView::DragOver(POINT screen) {
  if (dragImage_) ImageList_DragMove(screen.x, screen.y);
  POINT client = screen;
  ScreenToClient(tree_, &client);
  const HTREEITEM target = HitTest(client);
  // The drag picture is hidden while the control repaints the drop highlight. A null target clears
  // the highlight.
  if (dragImage_) ImageList_DragShowNolock(FALSE);
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(target));
  if (dragImage_) ImageList_DragShowNolock(TRUE);
  return target;
}

HTREEITEM TreeView::EndDrag() {
  // The target is read before the highlight is cleared on the next line.
  const HTREEITEM target = Next(nullptr, TVGN_DROPHILITE);
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
  if (dragImage_) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(dragImage_);
    dragImage_ = nullptr;
  }
  dragged_ = nullptr;
  ReleaseCapture();
  return target;
}

std::optional<std::string> TreeView::EditedText(const NMTVDISPINFOA& info) {
  // A null text means the edit was cancelled.
  if (!info.item.pszText) return std::nullopt;
  return std::string(info.item.pszText);
}

}  // namespace retracer::win
