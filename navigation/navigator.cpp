// Back, Next and the observation of the host's selection.
#include "navigation/navigator.h"

#include "host/readers.h"

namespace retracer {
namespace {

// The operation frame, closed on every way out.
class OperationFrame {
 public:
  explicit OperationFrame(NavigatorPort& port) : port_(port) { port_.BeginOperation(); }
  ~OperationFrame() { port_.EndOperation(); }
  OperationFrame(const OperationFrame&) = delete;
  OperationFrame& operator=(const OperationFrame&) = delete;

 private:
  NavigatorPort& port_;
};

// Reports of the host's reactions are off for the duration of our own jumps.
class HookReportsOff {
 public:
  explicit HookReportsOff(NavigatorPort& port) : port_(port) { port_.ChangeHookEnable(false); }
  ~HookReportsOff() { port_.ChangeHookEnable(true); }
  HookReportsOff(const HookReportsOff&) = delete;
  HookReportsOff& operator=(const HookReportsOff&) = delete;

 private:
  NavigatorPort& port_;
};

}  // namespace

void Navigator::ResetHistory() {
  state_.FLastFolderItem = GetSelectedFolderItem(view_);
  state_.FLastMailIndex = GetFocusedMailIndex(view_);
  history_.Reset();
  if (state_.FLastMailIndex >= 0)
    history_.AppendHistory(ReadCurrentMail(view_, state_.FLastFolderItem, state_.FLastMailIndex));
  port_.ClearThreadMark();
  port_.UpdateButtons();
}

bool Navigator::NoteFolder(TreeItem item) {
  if (item == state_.FLastFolderItem) return false;
  port_.FolderChanging();
  port_.UpdateButtons();
  return true;
}

void Navigator::ObserveSelection() {
  port_.DockToHost();
  const TreeItem item = GetSelectedFolderItem(view_);
  const bool folderChanged = NoteFolder(item);
  const int row = GetFocusedMailIndex(view_);
  if ((folderChanged || row != state_.FLastMailIndex) && row >= 0) {
    state_.FLastFolderItem = item;
    state_.FLastMailIndex = row;
    history_.AppendHistory(ReadCurrentMail(view_, item, row));
    port_.UpdateButtons();
    port_.DockToHost();
  }
}

void Navigator::ObserveFolder() { NoteFolder(GetSelectedFolderItem(view_)); }

void Navigator::BackButtonClick() {
  OperationFrame frame(port_);
  HookReportsOff off(port_);
  int pos = history_.Position();
  if (pos <= 0) return;
  // With no mail focused, the entry at the current position is the first one tried.
  if (GetFocusedMailIndex(view_) < 0) ++pos;
  do {
    if (pos < 1) break;
    --pos;
    history_.SetPosition(pos);
    JumpTo(history_.Slot(pos));
  } while (GetFocusedMailIndex(view_) < 0);
  history_.SetPosition(pos);
}

void Navigator::NextButtonClick(bool hasNext) {
  OperationFrame frame(port_);
  if (!hasNext) {
    port_.UnreadJump();
    return;
  }
  HookReportsOff off(port_);
  int pos = history_.Position();
  if (pos < kHistorySlots - 1 && history_.Present(pos + 1)) {
    do {
      ++pos;
      history_.SetPosition(pos);
      // A slot cut off by a later visit only keeps a stale folder: there is no mail to select in it.
      if (history_.Present(pos)) JumpTo(history_.Slot(pos));
    } while (!(history_.Present(pos) && GetFocusedMailIndex(view_) >= 0) && pos < kHistorySlots - 1);
  }
  if (pos >= kHistorySlots - 1) pos = kHistorySlots - 1;
  history_.SetPosition(pos);
}

void Navigator::HistoryMenuClick(int tag, bool hasNext) {
  if (tag >= 1000 && tag <= 1999) {
    history_.SetPosition(history_.Position() - (tag - 1000));
    BackButtonClick();
  } else if (tag >= 2000 && tag <= 2999) {
    history_.SetPosition(history_.Position() + (tag - 2000));
    NextButtonClick(hasNext);
  }
}

}  // namespace retracer
