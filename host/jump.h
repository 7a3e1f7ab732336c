// Making the host show a given mail: its folder selected in the tree by labels, then its row in the list.
#pragma once

#include <cstdint>
#include <string>

#include "core/mail_ref.h"
#include "host/host_view.h"

namespace retracer {

// What the jump leaves for its callers (fields of the main window, shared with the history).
struct JumpState {
  TreeItem FLastFolderItem = 0;
  int FLastMailIndex = -1;
  // The folder path of FLastFolderItem when it was taken: a tree built again gives the folder another item.
  std::string FLastFolderPath;
};

// What the jump tells the rest of the program.
class JumpEvents {
 public:
  virtual ~JumpEvents() = default;
  // The folder shown changes: the thread-correction mark and the undo offer end.
  virtual void FolderChanging() = 0;
  // The jump had to switch the tree's root: the history's item data are no longer valid.
  virtual void RootSwitched() = 0;
  virtual void AddLogLine(const std::string& line) = 0;
};

// How long the jump waits for the host. Only the time spent waiting counts, not the time the host takes to
// answer a request: a host that is busy is waited for, one that keeps refusing is not. A bound that is
// reached ends the jump as when a label is missing.
struct JumpLimits {
  uint32_t selectRetryMs = 2000;  // repeating a refused TVM_SELECTITEM
  uint32_t rootMoveMs = 5000;     // the host moving the selection away from a newly opened root
  uint32_t listFillMs = 2000;     // the host filling its list for a newly selected folder
  uint32_t listSettleMs = 200;    // a newly filled list that lacks the mail changing once more
};

// Selects the item (made visible first), repeating while the host refuses; false when the bound ran out.
bool SelectTreeItem(HostView& view, TreeItem item, const JumpLimits& limits = {});
// The first selected row loses its selected and focused state.
void ClearListSelection(HostView& view);
// The row with the mail's item data, selected, when that row shows the mail's date, size and subject (the
// host may have given the item data to another mail); -1 otherwise.
int SelectMailByParam(HostView& view, const MailRef& m);
// The first row whose date column + "@" + size column equals the mail's list key and whose subject is the
// mail's (twins share date and size); for a mail without a date, the first row without one whose subject
// + "@" + size column equals the subject + list key. Selected; -1 when none.
int SelectMailByKey(HostView& view, const MailRef& m, JumpEvents& events);
// Selects row `index` (nothing for a negative index); -1 when the list is not a window.
int SelectMailByIndex(HostView& view, int index);

// Selects the mail's folder and row; true when the row was selected. `state` is set when the folder was
// reached; its FLastMailIndex is -1 when the mail is not in it. A jump that cannot reach the folder changes
// nothing, in the host or in the program.
bool JumpToMail(HostView& view, MailRef m, JumpState& state, JumpEvents& events, const JumpLimits& limits = {});

}  // namespace retracer
