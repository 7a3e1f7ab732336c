// The bookmark editor's window.
#include "navigation/bookmark_editor_win.h"

#include <algorithm>

#include "resources/resource_ids.h"
#include "win/window.h"

namespace retracer {
namespace {

// The name of the window property on the tree that holds this form, so the static TreeProc can
// find it.
constexpr char kSelfProperty[] = "RetracerSortForm";
// The image count of the toolbar strip. The buttons below use images 0 to 8.
constexpr int kToolImages = 9;

// A toolbar entry: its command id, its image in the strip, and the tooltip text that HintOf
// returns for it.
struct ToolButton {
  int command;
  int image;
  const char* hint;
};

// In toolbar order; 0 marks a separator.
constexpr ToolButton kToolButtons[] = {
    {IDM_BM_NEW_FOLDER, 0, "New Folder"},
    {IDM_BM_JUMP, 1, "Jump\r\n(Space)"},
    {0, 0, nullptr},
    {IDM_BM_UP, 2, "Move Up\r\n(Alt+Up)"},
    {IDM_BM_DOWN, 3, "Move Down\r\n(Alt+Down)"},
    {IDM_BM_PARENT, 4, "Move Parent\r\n(Alt+Left)"},
    {IDM_BM_NEXT_CHILD, 5, "Move Next Child\r\n(Alt+Right)"},
    {0, 0, nullptr},
    {IDM_BM_EXPAND, 6, "Expand Tree"},
    {IDM_BM_COLLAPSE, 7, "Collapse Tree"},
    {0, 0, nullptr},
    {IDM_BM_DELETE, 8, "Delete\r\n(Delete)"},
};

// Separators are skipped because their command is 0. An unknown command gets null.
const char* HintOf(UINT_PTR command) {
  for (const ToolButton& b : kToolButtons)
    if (b.command != 0 && static_cast<UINT_PTR>(b.command) == command) return b.hint;
  return nullptr;
}

// "&&" in a text of the string table shows as one "&".
std::string Unescaped(const std::string& text) {
  // Each "&&" pair becomes one "&", and a single "&" is kept. For example, "a&&b" gives "a&b", and
  // "a&&&b" gives "a&&b".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
  }
  return out;
}

// Builds a 16x16, 24-bit image list with magenta as the transparent colour. If the bitmap fails to
// load, the list comes back empty. The bitmap is deleted once added, since the image list keeps
// its own copy. The caller owns the list.
HIMAGELIST LoadStrip(int id, int count) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, count, 2);
  if (HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id))) {
    ImageList_AddMasked(list, strip, RGB(255, 0, 255));
    DeleteObject(strip);
  }
  return list;
}

// Gives empty text when the model has no prompts.
std::string StringOf(const BookmarkEditorModel& model, unsigned id) {
  return model.prompts ? model.prompts->Text(id) : std::string();
}

// The high bit of GetKeyState means the key is down. This is true only for Alt held without Shift
// or Ctrl.
bool AltAlone() {
  return (GetKeyState(VK_MENU) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000);
}

}  // namespace

// Only a reference to the model is kept, so the model must outlive the dialog.
TRetracerSortForm::TRetracerSortForm(BookmarkEditorModel& model)
    : ModalDialog(IDD_BOOKMARK_EDITOR), model_(model) {}

// Both image lists belong to the form and are destroyed here, after the window and its controls
// are gone.
TRetracerSortForm::~TRetracerSortForm() {
  if (treeImages_) ImageList_Destroy(treeImages_);
  if (toolImages_) ImageList_Destroy(toolImages_);
}

bool TRetracerSortForm::OnInit() {
  // The tree works on the editor's own copy of the slots. In folder-choosing mode it offers
  // folders only as far as BookmarkTree's chooseFolder allows.
  tree_ = std::make_unique<BookmarkTree>(model_.slots, model_.ChoosesFolder(), model_.captions,
                                         StringOf(model_, IDS_BOOKMARK_ROOT));
  view_.Attach(Item(IDC_BM_TREE));
  // The property is set before subclassing, so TreeProc finds the form from the first message it
  // receives.
  SetPropA(view_.hwnd(), kSelfProperty, this);
  // The tree's own procedure is kept so that TreeProc can pass messages on and restore it at
  // WM_NCDESTROY.
  treeProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(view_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TRetracerSortForm::TreeProc)));
  // The system's look for the tree where visual styles are on.
  if (HMODULE theme = GetModuleHandleA("uxtheme.dll")) {
    using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // SetWindowTheme is looked up only in an already loaded uxtheme.dll. Without it, the tree
    // keeps its default look.
    if (auto set = reinterpret_cast<SetTheme>(reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme"))))
      set(view_.hwnd(), L"Explorer", nullptr);
  }
  // The tree's icons come from the 18-image menu strip.
  treeImages_ = LoadStrip(IDB_MENU_IMAGES, 18);
  SendMessageA(view_.hwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(treeImages_));
  CreateToolBar();

  // The lines below the tree keep their distance from the bottom edge; the value fields stretch.
  RECT client;
  GetClientRect(hwnd(), &client);
  panelTop_ = client.bottom;
  for (int id : {IDC_BM_FOLDER_LABEL, IDC_BM_FOLDER, IDC_BM_SUBJECT_LABEL, IDC_BM_SUBJECT, IDC_BM_FROM_LABEL,
                 IDC_BM_FROM, IDOK, IDCANCEL}) {
    RECT r;
    GetWindowRect(Item(id), &r);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    const bool stretch = id == IDC_BM_FOLDER || id == IDC_BM_SUBJECT || id == IDC_BM_FROM;
    const bool right = id == IDOK || id == IDCANCEL;
    // Each anchor holds distances: the left edge (measured from the right edge for OK and Cancel),
    // the top from the bottom, and the right margin, plus the control's height.
    anchors_.push_back({id, RECT{right ? client.right - r.left : r.left, client.bottom - r.top, client.right - r.right,
                                 r.bottom - r.top},
                        stretch});
    panelTop_ = std::min<int>(panelTop_, r.top);
  }
  // panelTop_ becomes the distance of the topmost of these controls from the bottom edge. For
  // example, a client height of 300 and a topmost top of 240 give 60.
  panelTop_ = client.bottom - panelTop_;

  // The smallest size and the stored one, in this screen's pixels per inch.
  HDC dc = GetDC(hwnd());
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(hwnd(), dc);
  // The minimum size is given at 96 pixels per inch and scaled to this screen. At 192 it becomes
  // 572 by 642.
  minimum_ = {MulDiv(286, dpi, 96), MulDiv(321, dpi, 96)};
  // The stored size is only raised to the minimum, never scaled.
  const int width = std::max<int>(model_.width, minimum_.x), height = std::max<int>(model_.height, minimum_.y);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The window is centred in the work area.
  SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER);

  if (model_.ChoosesFolder()) {
    SetWindowTextA(hwnd(), StringOf(model_, IDS_SELECT_FOLDER_CAPTION).c_str());
    ShowWindow(toolbar_, SW_HIDE);
  } else {
    SetWindowTextA(hwnd(), StringOf(model_, IDS_EDIT_BOOKMARK_CAPTION).c_str());
    // The subject field shows the sorting tips until a bookmark is selected, because
    // SortTreeChange writes the fields only for a real node.
    SetText(IDC_BM_SUBJECT, Unescaped(StringOf(model_, IDS_SORT_TIPS)));
  }
  LayOut();
  // Choosing a folder starts on the preselected one (the folder of the mail's account, at hand); editing on
  // the root.
  const NodeId start = model_.ChoosesFolder() ? tree_->FindSlot(model_.Tag) : BookmarkTree::kRoot;
  // A preselected slot that the tree does not hold falls back to the root.
  BuildTree(start == BookmarkTree::kNone ? BookmarkTree::kRoot : start);
  // kNone sets the buttons again but leaves the value fields as BuildTree left them.
  SortTreeChange(BookmarkTree::kNone);
  SetFocus(view_.hwnd());
  return false;
}

void TRetracerSortForm::CreateToolBar() {
  toolbar_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER, 0, 0,
                             0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BM_TOOLBAR)),
                             GetModuleHandleA(nullptr), nullptr);
  // The button structure size must be given before any buttons are added.
  SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  toolImages_ = LoadStrip(IDB_EDITOR_TOOLS, kToolImages);
  SendMessageA(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages_));
  std::vector<TBBUTTON> buttons;
  for (const ToolButton& b : kToolButtons) {
    TBBUTTON t{};
    // Separators carry command 0 and image 0.
    t.iBitmap = b.command ? b.image : 0;
    t.idCommand = b.command;
    t.fsState = TBSTATE_ENABLED;
    t.fsStyle = b.command ? BTNS_BUTTON : BTNS_SEP;
    buttons.push_back(t);
  }
  SendMessageA(toolbar_, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  if (HWND tips = reinterpret_cast<HWND>(SendMessageA(toolbar_, TB_GETTOOLTIPS, 0, 0)))
    SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, 400);  // the hints of two lines
  // Sizes the toolbar to the form's width.
  SendMessageA(toolbar_, TB_AUTOSIZE, 0, 0);
}

void TRetracerSortForm::LayOut() {
  RECT client;
  GetClientRect(hwnd(), &client);
  int top = 0;
  // In folder-choosing mode the toolbar is hidden, so the tree starts at the top.
  if (!model_.ChoosesFolder()) {  // the toolbar shows only while editing
    SendMessageA(toolbar_, TB_AUTOSIZE, 0, 0);
    RECT r;
    GetWindowRect(toolbar_, &r);
    top = r.bottom - r.top;
  }
  // The y where the panel starts. The tree ends 4 pixels above it, and its height is clamped at 0
  // for small windows.
  const int panel = client.bottom - panelTop_;
  MoveWindow(view_.hwnd(), 0, top, client.right, std::max(0, panel - 4 - top), TRUE);
  for (const Anchor& a : anchors_) {
    const bool right = a.id == IDOK || a.id == IDCANCEL;
    // OK and Cancel keep their distance from the right edge. The other controls keep their left
    // edge.
    const int left = right ? client.right - a.fromEdges.left : a.fromEdges.left;
    RECT r;
    GetWindowRect(Item(a.id), &r);
    // The stretched fields grow with the window and keep their right margin. The other controls
    // keep their width.
    const int width = a.stretch ? std::max<int>(0, client.right - a.fromEdges.right - left) : r.right - r.left;
    MoveWindow(Item(a.id), left, client.bottom - a.fromEdges.top, width, a.fromEdges.bottom, TRUE);
  }
}

// Preorder and recursive, so the depth follows the bookmark tree. Each item stores its node id as
// its data. A node is expanded only after its children are added, and only if it has any.
void TRetracerSortForm::AddItems(HTREEITEM parent, NodeId node, NodeId select, HTREEITEM& selectedItem) {
  const HTREEITEM item = view_.Add(parent, tree_->Label(node), tree_->Image(node), tree_->SelectedImage(node), node);
  if (node == select) selectedItem = item;
  for (const NodeId c : tree_->Children(node)) AddItems(item, c, select, selectedItem);
  if (tree_->Expanded(node) && !tree_->Children(node).empty()) view_.Expand(item, true);
}

void TRetracerSortForm::BuildTree(NodeId select) {
  // While rebuilding_ is set, the notification handlers do not write selection or expansion
  // changes back into the tree model.
  rebuilding_ = true;
  SendMessageA(view_.hwnd(), WM_SETREDRAW, FALSE, 0);
  view_.Clear();
  HTREEITEM selectedItem = nullptr;
  AddItems(TVI_ROOT, BookmarkTree::kRoot, select, selectedItem);
  if (selectedItem) view_.Select(selectedItem);
  SendMessageA(view_.hwnd(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(view_.hwnd(), nullptr, TRUE);
  if (selectedItem) SendMessageA(view_.hwnd(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(selectedItem));
  rebuilding_ = false;
  // One refresh of the buttons and fields for the final selection, in place of the ones skipped
  // during the rebuild.
  SortTreeChange(Selected());
}

TRetracerSortForm::NodeId TRetracerSortForm::Selected() const {
  const HTREEITEM item = view_.Selected();
  if (!item) return BookmarkTree::kNone;
  const NodeId n = static_cast<NodeId>(view_.Data(item));
  // An item whose data is no longer a node of the tree counts as no selection.
  return tree_->Exists(n) ? n : BookmarkTree::kNone;
}

// The buttons follow the current selection, while the value fields follow `node`. kNone and the
// root leave the fields unchanged.
void TRetracerSortForm::SortTreeChange(NodeId node) {
  const NodeId selected = Selected();
  const bool erase = tree_->CanErase(selected);
  const bool jump = tree_->CanJump(selected);
  const bool moveable = !tree_->chooseFolder() && tree_->Exists(selected) && selected != BookmarkTree::kRoot;
  const auto enable = [&](int command, bool on) { SendMessageA(toolbar_, TB_ENABLEBUTTON, command, on); };
  enable(IDM_BM_NEW_FOLDER, !tree_->chooseFolder());
  enable(IDM_BM_DELETE, erase);
  enable(IDM_BM_JUMP, jump);
  for (int command : {IDM_BM_UP, IDM_BM_DOWN, IDM_BM_PARENT, IDM_BM_NEXT_CHILD}) enable(command, moveable);
  if (!tree_->Exists(node) || node == BookmarkTree::kRoot) return;
  // A node with an empty label clears all three fields instead of reading a slot.
  if (tree_->Label(node).empty()) {
    for (int id : {IDC_BM_FOLDER, IDC_BM_SUBJECT, IDC_BM_FROM}) SetText(id, "");
    return;
  }
  const BookmarkEntry& b = tree_->slots()[static_cast<size_t>(tree_->Slot(node))];
  SetText(IDC_BM_FOLDER, b.Folder);
  SetText(IDC_BM_SUBJECT, b.Subject);
  SetText(IDC_BM_FROM, b.From);
}

void TRetracerSortForm::ShowTreePopup(POINT screen) {
  const NodeId n = Selected();
  HMENU menu = CreatePopupMenu();
  const auto add = [&](int id, const char* caption, bool enabled) {
    // Items that cannot be used are added greyed rather than left out.
    AppendMenuA(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), static_cast<UINT_PTR>(id), caption);
  };
  if (!tree_->chooseFolder()) {
    add(IDM_BM_JUMP, "Jump", tree_->CanJump(n));
    add(IDM_BM_NEW_FOLDER, "New Folder", true);
    add(IDM_BM_DELETE, "Delete", tree_->CanErase(n));
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    add(IDM_BM_RENAME, "Rename Folder", tree_->CanRename(n));
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  add(IDM_BM_EXPAND, "Expand Tree", true);
  add(IDM_BM_COLLAPSE, "Collapse Tree", true);
  // TPM_RETURNCMD returns the chosen command instead of posting it, or 0 when the menu is
  // dismissed. The command then takes the same path as a toolbar click.
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd(), nullptr);
  DestroyMenu(menu);
  if (command) OnCommand(command, 0, nullptr);
}

bool TRetracerSortForm::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDM_BM_NEW_FOLDER: NewfolderButtonClick(); return true;
    case IDM_BM_JUMP: Jump1Click(); return true;
    case IDM_BM_UP: Move(&BookmarkTree::MoveUp); return true;
    case IDM_BM_DOWN: Move(&BookmarkTree::MoveDown); return true;
    case IDM_BM_PARENT: Move(&BookmarkTree::MoveToParent); return true;
    case IDM_BM_NEXT_CHILD: Move(&BookmarkTree::MoveToNextChild); return true;
    case IDM_BM_EXPAND: FullexpandButtonClick(); return true;
    case IDM_BM_COLLAPSE: FullcollapseButtonClick(); return true;
    case IDM_BM_DELETE: EraseButtonClick(); return true;
    case IDM_BM_RENAME: NameEditPopClick(); return true;
    // Commands not handled here, such as OK and Cancel, go to the base dialog.
    default: return ModalDialog::OnCommand(id, code, control);
  }
}

void TRetracerSortForm::NewfolderButtonClick() {
  if (tree_->chooseFolder() || !model_.prompts) return;
  Prompts& prompts = *model_.prompts;
  // A negative result means no slot is free for a new folder.
  if (tree_->FindFreeSlot() < 0) {
    prompts.ShowMessageBox(prompts.Text(IDS_NO_MORE_FOLDERS), prompts.Text(IDS_SORT_ERROR_CAPTION), 0,
                           kMbOk | kMbIconWarning);
    return;
  }
  const std::optional<std::string> name =
      prompts.InputBox(prompts.Text(IDS_NEW_FOLDER_CAPTION), prompts.Text(IDS_NEW_FOLDER_PROMPT), "");
  // A cancelled input box or an empty name adds nothing.
  if (!name || name->empty()) return;
  const NodeId n = tree_->NewFolder(Selected(), *name);
  // The tree is rebuilt only when a folder was made, with the new folder selected.
  if (n != BookmarkTree::kNone) BuildTree(n);
}

void TRetracerSortForm::EraseButtonClick() {
  const NodeId n = Selected();
  if (!tree_->CanErase(n) || !model_.prompts) return;
  Prompts& prompts = *model_.prompts;
  const unsigned question = tree_->IsFolder(n) ? IDS_DELETE_FOLDER : IDS_REALLY_DELETE;
  if (prompts.ShowMessageBox(prompts.Text(question), prompts.Text(IDS_SORT_CONFIRM_CAPTION), 0,
                             kMbYesNo | kMbIconQuestion) != kIdYes)
    return;
  // The selection goes to a neighbour, or to the folder the node was in.
  const NodeId parent = tree_->Parent(n);
  const std::vector<NodeId>& siblings = tree_->Children(parent);
  NodeId next = parent;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] != n) continue;
    if (i + 1 < siblings.size()) next = siblings[i + 1];
    else if (i > 0) next = siblings[i - 1];
  }
  tree_->Erase(n);
  BuildTree(next);
}

void TRetracerSortForm::NameEditPopClick() {
  const NodeId n = Selected();
  if (tree_->chooseFolder() || !tree_->CanRename(n)) return;
  SetFocus(view_.hwnd());
  // The edit is checked again in TVN_BEGINLABELEDIT.
  view_.EditLabel(view_.Selected());
}

void TRetracerSortForm::Jump1Click() {
  const NodeId n = Selected();
  if (!tree_->CanJump(n) || !model_.jump) return;
  // The callback works on the editor's copy of the slot. When it fails, the slot may have changed,
  // so the item's images and label are refreshed from the tree.
  if (!model_.jump(tree_->SlotOf(n))) {
    view_.SetImages(view_.Selected(), tree_->Image(n), tree_->SelectedImage(n));
    view_.SetText(view_.Selected(), tree_->Label(n));
    InvalidateRect(view_.hwnd(), nullptr, TRUE);
  }
  SortTreeChange(n);
}

void TRetracerSortForm::Move(bool (BookmarkTree::*move)(NodeId)) {
  const NodeId n = Selected();
  if (!tree_->Exists(n) || n == BookmarkTree::kRoot) return;
  // Called through a pointer to a BookmarkTree member. The tree is rebuilt only when the move
  // happened, and the moved node stays selected.
  if ((tree_.get()->*move)(n)) BuildTree(n);
}

void TRetracerSortForm::FullexpandButtonClick() {
  tree_->ExpandAll();
  BuildTree(Selected());
}

void TRetracerSortForm::FullcollapseButtonClick() {
  tree_->CollapseAll();
  // A selection inside a closed folder gives way to the folder shown.
  NodeId n = Selected();
  // Walks up to the top-level node holding the selection. For example, with root, A, B and C
  // nested in that order and C selected, the walk gives A.
  while (n != BookmarkTree::kNone && n != BookmarkTree::kRoot && tree_->Parent(n) != BookmarkTree::kRoot)
    n = tree_->Parent(n);
  BuildTree(n == BookmarkTree::kNone ? BookmarkTree::kRoot : n);
}

bool TRetracerSortForm::FormKeyDown(UINT msg, WPARAM key) {
  // While a label is edited, every key goes to the edit control.
  if (SendMessageA(view_.hwnd(), TVM_GETEDITCONTROL, 0, 0)) return false;  // a label is being edited
  if (msg == WM_SYSKEYDOWN) {
    // Alt with Shift or Ctrl is passed on to the tree.
    if (!AltAlone()) return false;
    const NodeId n = Selected();
    const bool moveable = tree_->Exists(n) && n != BookmarkTree::kRoot;
    switch (key) {
      // The arrows are consumed even when the node cannot move, so the tree never acts on
      // Alt+arrow itself.
      case VK_UP: if (moveable) Move(&BookmarkTree::MoveUp); return true;
      case VK_DOWN: if (moveable) Move(&BookmarkTree::MoveDown); return true;
      case VK_LEFT: if (moveable) Move(&BookmarkTree::MoveToParent); return true;
      case VK_RIGHT: if (moveable) Move(&BookmarkTree::MoveToNextChild); return true;
      default: return false;
    }
  }
  switch (key) {
    case VK_DELETE: EraseButtonClick(); return true;
    case VK_F2: NameEditPopClick(); return true;
    default: return false;
  }
}

bool TRetracerSortForm::FormKeyPress(WPARAM character) {
  // While a label is edited, the space goes to the edit control.
  if (character != ' ' || SendMessageA(view_.hwnd(), TVM_GETEDITCONTROL, 0, 0)) return false;
  if (tree_->CanJump(Selected())) {
    Jump1Click();
    SetFocus(view_.hwnd());
  }
  // Outside label editing, the space is swallowed even when nothing can be jumped to, so the tree
  // never receives it.
  return true;
}

LRESULT CALLBACK TRetracerSortForm::TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive after the property is removed go to the default procedure.
  auto* self = static_cast<TRetracerSortForm*>(GetPropA(hwnd, kSelfProperty));
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // The original procedure is read first, because WM_NCDESTROY removes the property.
  const WNDPROC original = self->treeProc_;
  // No exception leaves the window procedure. It is shown, and the message counts as handled.
  try {
    switch (msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (self->FormKeyDown(msg, wParam)) return 0;
        break;
      case WM_CHAR:
        if (self->FormKeyPress(wParam)) return 0;
        break;
      case WM_SYSCHAR:
        // Alt+arrows leave no beep behind.
        if (AltAlone()) return 0;
        break;
      case WM_NCDESTROY:
        // The original procedure is restored before the message is passed on, so the tree's final
        // messages reach it directly.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(hwnd, kSelfProperty);
        break;
      default: break;
    }
  } catch (...) {
    win::ShowCurrentException();
    return 0;
  }
  return CallWindowProcA(original, hwnd, msg, wParam, lParam);
}

bool TRetracerSortForm::OnNotify(NMHDR& header) {
  // Tooltips ask for their text by command id. The hints are static strings, so the pointer stays
  // valid.
  if (header.code == static_cast<UINT>(TTN_GETDISPINFOA)) {
    auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
    if (const char* hint = HintOf(header.idFrom)) info.lpszText = const_cast<char*>(hint);
    return true;
  }
  if (header.hwndFrom != view_.hwnd()) return false;
  switch (header.code) {
    case TVN_SELCHANGEDA:
      if (!rebuilding_) SortTreeChange(Selected());
      return true;
    case TVN_ITEMEXPANDINGA: {
      const auto& info = reinterpret_cast<NMTREEVIEWA&>(header);
      const NodeId n = static_cast<NodeId>(info.itemNew.lParam);
      // The root never closes.
      SetResult(!rebuilding_ && info.action == TVE_COLLAPSE && n == BookmarkTree::kRoot);
      return true;
    }
    case TVN_ITEMEXPANDEDA: {
      const auto& info = reinterpret_cast<NMTREEVIEWA&>(header);
      // The expansion state is kept in the model, so later rebuilds show it again.
      if (!rebuilding_) tree_->SetExpanded(static_cast<NodeId>(info.itemNew.lParam), info.action == TVE_EXPAND);
      return true;
    }
    case TVN_BEGINLABELEDITA: {
      const auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
      const NodeId n = static_cast<NodeId>(info.item.lParam);
      // A TRUE result cancels the edit before it starts, in folder-choosing mode or on nodes that
      // cannot be renamed.
      SetResult(tree_->chooseFolder() || !tree_->CanRename(n));
      return true;
    }
    case TVN_ENDLABELEDITA: {
      const auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
      const NodeId n = static_cast<NodeId>(info.item.lParam);
      const std::optional<std::string> text = win::TreeView::EditedText(info);
      const bool renamed = text && tree_->Rename(n, *text);
      // TRUE keeps the edited text in the tree. When the rename is refused or no text is given,
      // the old label stays.
      SetResult(renamed);
      if (renamed) SortTreeChange(n);
      return true;
    }
    case TVN_BEGINDRAGA: {
      const auto& info = reinterpret_cast<NMTREEVIEWA&>(header);
      const NodeId n = static_cast<NodeId>(info.itemNew.lParam);
      // Only erasable nodes can be dragged, and nothing can be dragged while choosing a folder.
      if (tree_->chooseFolder() || !tree_->CanErase(n)) return true;
      dragged_ = n;
      dropAccepted_ = false;
      view_.BeginDrag(info);
      return true;
    }
    case NM_RCLICK: {
      // The node under the pointer is selected first, so that the menu speaks of it.
      POINT p;
      GetCursorPos(&p);
      POINT client = p;
      ScreenToClient(view_.hwnd(), &client);
      if (const HTREEITEM item = view_.HitTest(client)) view_.Select(item);
      ShowTreePopup(p);
      // A nonzero result stops the tree's own handling, so WM_CONTEXTMENU below only handles the
      // keyboard case.
      SetResult(TRUE);
      return true;
    }
    default: return false;
  }
}

void TRetracerSortForm::SortTreeDragOver(POINT screen) {
  const HTREEITEM target = view_.DragOver(screen);
  const NodeId t = target ? static_cast<NodeId>(view_.Data(target)) : BookmarkTree::kNone;
  // Acceptance is decided again for each target the pointer passes over, and the drop uses the
  // last decision.
  dropAccepted_ = target && tree_->AcceptsDrop(dragged_, t);
  SetCursor(LoadCursorA(nullptr, dropAccepted_ ? IDC_ARROW : IDC_NO));
}

void TRetracerSortForm::SortTreeDragDrop(bool drop) {
  const HTREEITEM target = view_.EndDrag();
  const NodeId dragged = dragged_;
  // The dragged node is cleared before any return, so a cancelled drag leaves nothing behind.
  dragged_ = BookmarkTree::kNone;
  if (!drop || !target || !dropAccepted_) return;
  // After a drop, the moved node stays selected.
  if (tree_->Drop(dragged, static_cast<NodeId>(view_.Data(target)))) BuildTree(dragged);
}

INT_PTR TRetracerSortForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      // WM_SIZE can arrive before OnInit has filled the anchors, and then it is ignored.
      if (!anchors_.empty()) LayOut();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = minimum_;
      return TRUE;
    }
    case WM_MOUSEMOVE:
      if (view_.Dragging()) {
        // The coordinates are signed, since the pointer may be left or above the form during a
        // drag.
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(hwnd(), &p);
        SortTreeDragOver(p);
        return TRUE;
      }
      return FALSE;
    case WM_LBUTTONUP:
      if (view_.Dragging()) {
        SortTreeDragDrop(true);
        return TRUE;
      }
      return FALSE;
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels the drag without a drop.
      if (view_.Dragging() && reinterpret_cast<HWND>(lParam) != hwnd()) SortTreeDragDrop(false);
      return FALSE;
    case WM_CONTEXTMENU:
      // lParam -1 means the menu was asked for from the keyboard.
      if (reinterpret_cast<HWND>(wParam) == view_.hwnd() && lParam == -1) {
        // From the keyboard: beside the selected node.
        RECT r = view_.Selected() ? view_.LabelRect(view_.Selected()) : RECT{};
        POINT p{r.left, r.bottom};
        ClientToScreen(view_.hwnd(), &p);
        ShowTreePopup(p);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      // The size goes back to the settings whichever way the editor closes.
      RECT r;
      GetWindowRect(hwnd(), &r);
      // RunEditor copies this size into the settings.
      model_.width = r.right - r.left;
      model_.height = r.bottom - r.top;
      return FALSE;
    }
    default: return ModalDialog::OnMessage(msg, wParam, lParam);
  }
}

// Enter while a label is edited ends the edit and keeps the text, and the dialog stays open.
void TRetracerSortForm::OnOK() {
  // Enter while a label is edited ends the edit, not the editor.
  if (SendMessageA(view_.hwnd(), TVM_GETEDITCONTROL, 0, 0)) {
    SendMessageA(view_.hwnd(), TVM_ENDEDITLABELNOW, FALSE, 0);
    return;
  }
  if (model_.ChoosesFolder()) {
    const NodeId n = Selected();
    // With no node selected, Tag keeps the value it came in with.
    if (n != BookmarkTree::kNone) model_.Tag = tree_->Slot(n);
  } else {
    // In edit mode, the result holds the slots in tree order.
    model_.result = tree_->Result();
  }
  End(IDOK);
}

void TRetracerSortForm::OnCancel() {
  // Escape while a label is edited discards the edit, and the dialog stays open.
  if (SendMessageA(view_.hwnd(), TVM_GETEDITCONTROL, 0, 0)) {
    SendMessageA(view_.hwnd(), TVM_ENDEDITLABELNOW, TRUE, 0);
    return;
  }
  End(IDCANCEL);
}

}  // namespace retracer
