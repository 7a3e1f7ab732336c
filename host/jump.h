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

// How long the jump waits for the host. A bound that is reached ends the jump as when a label is missing.
struct JumpLimits {
  uint32_t selectRetryMs = 2000;  // repeating a refused TVM_SELECTITEM
  uint32_t rootMoveMs = 5000;     // the host moving the selection away from a newly opened root
};

// Selects the item (made visible first), repeating while the host refuses; false when the bound ran out.
bool SelectTreeItem(HostView& view, TreeItem item, const JumpLimits& limits = {});
// The first selected row loses its selected and focused state.
void ClearListSelection(HostView& view);
// The row with this item data, selected; -1 when there is none.
int SelectMailByParam(HostView& view, int32_t param);
// The first row whose date (or subject) column + "@" + size column equals `key`, selected; -1 when none.
int SelectMailByKey(HostView& view, const std::string& key, bool useDateColumn, JumpEvents& events);
// Selects row `index` (nothing for a negative index); -1 when the list is not a window.
int SelectMailByIndex(HostView& view, int index);

// Selects the mail's folder and row. `state` is set when the folder was reached; its FLastMailIndex is -1
// when the mail is not in it.
void JumpToMail(HostView& view, MailRef m, JumpState& state, JumpEvents& events, const JumpLimits& limits = {});

}  // namespace retracer
