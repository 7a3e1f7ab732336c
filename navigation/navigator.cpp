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
  state_.FLastFolderPath = GetFolderPath(view_, state_.FLastFolderItem);
  state_.FLastMailIndex = GetFocusedMailIndex(view_);
  history_.Reset();
  if (state_.FLastMailIndex >= 0)
    history_.AppendHistory(ReadCurrentMail(view_, state_.FLastFolderItem, state_.FLastMailIndex));
  port_.ClearThreadMark();
  port_.UpdateButtons();
}

std::optional<bool> Navigator::NoteFolder(TreeItem item) {
  const uint32_t asked = view_.Unanswered();
  if (item == state_.FLastFolderItem) return false;
  // A tree built again shows the same folder under a new item: that is no change of folder.
  if (item != 0 && state_.FLastFolderItem != 0) {
    const std::string path = GetFolderPath(view_, item);
    if (view_.Unanswered() != asked) return std::nullopt;
    if (SameFolderPath(path, state_.FLastFolderPath)) {
      state_.FLastFolderItem = item;
      return false;
    }
  }
  port_.FolderChanging();
  port_.UpdateButtons();
  return true;
}

void Navigator::ObserveSelection() {
  port_.DockToHost();
  // What a host that did not answer "showed" is nothing: no folder change, no mail, the state stays.
  const uint32_t asked = view_.Unanswered();
  const TreeItem item = GetSelectedFolderItem(view_);
  if (view_.Unanswered() != asked) return;
  const std::optional<bool> folderChanged = NoteFolder(item);
  if (!folderChanged) return;
  const int row = GetFocusedMailIndex(view_);
  if (view_.Unanswered() != asked) return;
  if (!(*folderChanged || row != state_.FLastMailIndex) || row < 0) return;
  const MailRef m = ReadCurrentMail(view_, item, row);
  if (view_.Unanswered() != asked) return;
  if (history_.Position() >= 0) {
    const MailRef& current = history_.Slot(history_.Position());
    if (m.ListKey == current.ListKey && m.Subject == current.Subject) {
      // Another folder whose list still shows the rows of the one before (the host fills it later): its
      // focused row is the current entry's mail. Nothing is taken until the list is the folder's own.
      if (!SameFolderPath(m.Folder, current.Folder)) {
        if (*folderChanged) return;
      } else {
        // The mail of the current entry (at another row after a sort, or focused again): no new entry.
        state_.FLastFolderItem = item;
        state_.FLastFolderPath = m.Folder;
        state_.FLastMailIndex = row;
        history_.RefreshCurrent(m);
        return;
      }
    }
  }
  state_.FLastFolderItem = item;
  state_.FLastFolderPath = m.Folder;
  state_.FLastMailIndex = row;
  history_.AppendHistory(m);
  port_.UpdateButtons();
  port_.DockToHost();
}

void Navigator::ObserveFolder() {
  const uint32_t asked = view_.Unanswered();
  const TreeItem item = GetSelectedFolderItem(view_);
  if (view_.Unanswered() == asked) NoteFolder(item);
}

bool Navigator::RefusedWhileHostModal() {
  if (!view_.HostModal()) return false;
  port_.AddLogLine("refused: the host shows a dialog");
  return true;
}

void Navigator::GoBack(int skip) {
  OperationFrame frame(port_);
  if (RefusedWhileHostModal()) return;
  HookReportsOff off(port_);
  // A host that stops answering ends the walk where it began: its empty answers are no missing mails.
  const uint32_t asked = view_.Unanswered();
  const int start = history_.Position();
  // With no mail focused, the entry at the current position is the first one tried.
  int slot = start - skip - (GetFocusedMailIndex(view_) >= 0 ? 1 : 0);
  if (view_.Unanswered() != asked) port_.AddLogLine("the host did not answer: Back stops");
  if (view_.Unanswered() != asked || slot < 0) return;
  for (; slot >= 0; --slot) {
    history_.SetPosition(slot);
    // Empty slots and entries without a folder hold nothing to go to.
    if (history_.Reachable(slot) && JumpTo(history_.Slot(slot))) return;
    if (view_.Unanswered() != asked) {
      history_.SetPosition(start);
      port_.AddLogLine("the host did not answer: Back stops");
      return;
    }
  }
  history_.SetPosition(0);
}

void Navigator::GoForward(int skip, bool hasNext) {
  OperationFrame frame(port_);
  if (RefusedWhileHostModal()) return;
  if (!hasNext) {
    port_.UnreadJump();
    return;
  }
  HookReportsOff off(port_);
  const uint32_t asked = view_.Unanswered();
  const int pos = history_.Position();
  bool tried = false;
  for (int slot = pos + 1 + skip; slot < kHistorySlots; ++slot) {
    // A slot cut off by a later visit only keeps a stale folder: there is no mail to select in it.
    if (!history_.Reachable(slot)) continue;
    tried = true;
    if (JumpTo(history_.Slot(slot))) {
      history_.SetPosition(slot);
      return;
    }
    if (view_.Unanswered() != asked) {
      history_.SetPosition(pos);
      port_.AddLogLine("the host did not answer: Next stops");
      return;
    }
  }
  // None of the mails ahead is there: the position stays, and the host shows its entry again.
  history_.SetPosition(pos);
  if (tried && history_.Reachable(pos)) JumpTo(history_.Slot(pos));
}

Navigator::Visit Navigator::VisitMail(const MailRef& m, const std::function<std::optional<MailRef>()>& elsewhere) {
  OperationFrame frame(port_);
  if (RefusedWhileHostModal()) return Visit::kRefused;
  HookReportsOff off(port_);
  history_.AppendHistory(m);
  if (JumpTo(m)) return Visit::kShown;
  if (!elsewhere) return Visit::kNotFound;
  const std::optional<MailRef> moved = elsewhere();
  if (!moved) return Visit::kNotFound;
  history_.RefreshCurrent(*moved);
  return JumpTo(*moved) ? Visit::kShown : Visit::kNotFound;
}

void Navigator::HistoryMenuClick(int tag, bool hasNext) {
  if (tag >= 1000 && tag <= 1999) GoBack(tag - 1000);
  if (tag >= 2000 && tag <= 2999) GoForward(tag - 2000, hasNext);
}

}  // namespace retracer
