// The host's folder tree, mail list and header labels in memory, behaving as the real controls do for the
// requests the program makes: a stand-in for the cross-process view in native tests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host_view.h"

namespace retracer::testing {

struct FakeRow {
  std::string subject;
  std::string date;  // the date column text
  std::string size;  // the size column text
  int32_t param = 0;
};

class FakeHost : public HostView {
 public:
  // Adds a tree item under `parent` (0: a root) and returns its handle.
  TreeItem AddFolder(TreeItem parent, const std::string& label);
  // The rows a folder shows when it is selected.
  std::vector<FakeRow>& RowsOf(TreeItem folder) { return rows_[folder]; }
  // Selecting this root makes the host move the selection, a little later, to `target` (0: the root's
  // first child), as the host does when it opens a mailbox.
  void MoveAwayFromRoot(TreeItem root, TreeItem target) { rootMoves_[root] = target; }

  // A new label for a tree item (a renamed folder, or an unread count that changed).
  void SetLabel(TreeItem item, const std::string& label) { nodes_[item].label = label; }
  // The tree built again: every item gets a new handle (returned for the old ones); the selection and the
  // list stay.
  std::map<TreeItem, TreeItem> RebuildTree();

  // What a user does: select a folder and focus a row.
  void UserSelectFolder(TreeItem item);
  void UserFocusRow(int row);

  TreeItem selectedFolder() const { return caret_; }
  int focusedRow() const { return focused_; }
  int selectedRow() const;
  const FakeRow* focusedMail() const;

  // Requests and buffers, as counted by the tests.
  int selectItemCalls = 0;
  int refuseSelections = 0;  // the next this many TVM_SELECTITEM are refused (the host is busy)
  int buffersAcquired = 0;
  int bufferDepth = 0;
  bool treeAlive = true;
  bool listAlive = true;
  bool neverMoveFromRoot = false;
  // The list keeps the previous folder's rows (and their focus) until the host next gets to its queue (the
  // next WaitForEvents): it is filled from a message posted in the selection change.
  bool fillLater = false;
  bool modal = false;                 // the host shows a modal dialog
  bool hung = false;                  // the host answers no request: each gives its empty value
  std::vector<TreeItem> selections;   // tree items selected by requests, in order
  std::string dateLabel = "Sent Date: ";
  std::string subjectLabel = "Subject: ";
  bool labelsKnown = true;

  bool TreeIsWindow() override { return treeAlive; }
  TreeItem TreeGetNextItem(TreeRelation relation, TreeItem item) override;
  std::string TreeItemText(TreeItem item) override;
  void TreeEnsureVisible(TreeItem) override { Hung(); }
  bool TreeSelectItem(TreeItem item) override;

  bool ListIsWindow() override { return listAlive; }
  int ListItemCount() override { return listAlive && !Hung() ? static_cast<int>(CurrentRows().size()) : 0; }
  int ListGetNextItem(int start, int flags) override;
  std::string ListSubItemText(int row, int subItem, int bufferBytes) override;
  int32_t ListItemParam(int row) override;
  int ListFindParam(int32_t param) override;
  void ListEnsureVisible(int) override { Hung(); }
  void ListSetRowState(int row, bool selectedAndFocused) override;

  bool DateLabelKnown() override { return labelsKnown; }
  bool SubjectLabelKnown() override { return labelsKnown; }
  std::string DateLabelText(int bufferBytes) override { return dateLabel.substr(0, bufferBytes - 1); }
  std::string SubjectLabelText(int bufferBytes) override { return subjectLabel.substr(0, bufferBytes - 1); }

  bool HostModal() override { return modal; }
  void WaitForEvents(uint32_t maxMs) override;
  uint32_t TickCount() override { return clock_; }
  uint32_t Unanswered() const override { return unanswered_; }

 protected:
  void AcquireBuffer() override {
    if (bufferDepth++ == 0) ++buffersAcquired;
  }
  void ReleaseBuffer() override { --bufferDepth; }

 private:
  struct Node {
    std::string label;
    TreeItem parent = 0;
    std::vector<TreeItem> children;
  };
  std::vector<FakeRow>& CurrentRows() { return rows_[listed_]; }
  void ShowFolder(TreeItem item);
  // True (and one more request unanswered) while the host is hung.
  bool Hung() {
    if (hung) ++unanswered_;
    return hung;
  }

  std::map<TreeItem, Node> nodes_;
  std::vector<TreeItem> roots_;
  std::map<TreeItem, std::vector<FakeRow>> rows_;
  std::map<TreeItem, TreeItem> rootMoves_;
  TreeItem pendingMove_ = 0;
  TreeItem nextHandle_ = 0x1000;
  TreeItem caret_ = 0;
  TreeItem listed_ = 0;  // the folder whose rows the list shows
  int focused_ = -1;
  std::vector<bool> selected_;
  uint32_t clock_ = 0;
  uint32_t unanswered_ = 0;
};

}  // namespace retracer::testing
