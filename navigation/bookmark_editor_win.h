// TRetracerSortForm, the bookmark editor: a resizable window with a toolbar, the tree of bookmark folders and
// bookmarks, the stored values of the selected one, OK and Cancel. It edits its own copy of the slots (the
// BookmarkTree) and gives the result back on its model; in folder-choosing mode it only shows the folders
// and gives back the chosen one.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "navigation/bookmark_commands.h"
#include "navigation/bookmark_tree.h"
#include "win/dialog.h"
#include "win/handle.h"
#include "win/tree_view.h"

namespace retracer {

class TRetracerSortForm final : public win::ModalDialog {
 public:
  explicit TRetracerSortForm(BookmarkEditorModel& model);
  ~TRetracerSortForm() override;

 protected:
  INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnInit() override;  // FormShow
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(NMHDR& header) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  using NodeId = BookmarkTree::NodeId;

  void CreateToolBar();
  void LayOut();
  // The tree control shows the model again, with `select` selected.
  void BuildTree(NodeId select);
  void AddItems(HTREEITEM parent, NodeId node, NodeId select, HTREEITEM& selectedItem);
  NodeId Selected() const;
  // The commands' states and the value lines for the selection (the tree's change event).
  void SortTreeChange(NodeId node);
  void ShowTreePopup(POINT screen);

  void NewfolderButtonClick();
  void EraseButtonClick();
  void NameEditPopClick();
  void Jump1Click();
  void Move(bool (BookmarkTree::*move)(NodeId));
  void FullexpandButtonClick();
  void FullcollapseButtonClick();
  // The keys the dialog sees before the tree; true when consumed.
  bool FormKeyDown(UINT msg, WPARAM key);
  bool FormKeyPress(WPARAM character);

  void SortTreeDragOver(POINT screen);
  void SortTreeDragDrop(bool drop);

  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  BookmarkEditorModel& model_;
  std::unique_ptr<BookmarkTree> tree_;
  win::TreeView view_;
  HWND toolbar_ = nullptr;
  HIMAGELIST treeImages_ = nullptr;
  HIMAGELIST toolImages_ = nullptr;
  WNDPROC treeProc_ = nullptr;
  bool rebuilding_ = false;
  NodeId dragged_ = BookmarkTree::kNone;
  bool dropAccepted_ = false;
  POINT minimum_{286, 321};
  // Where the lines below the tree stand, from the client area's bottom (and, for stretched ones, its right).
  struct Anchor {
    int id;
    RECT fromEdges;  // left, top from the bottom, right from the right edge, height
    bool stretch;
  };
  std::vector<Anchor> anchors_;
  int panelTop_ = 0;  // the lines' top, from the bottom
};

}  // namespace retracer
