// Back, Next and the observation of what the user views: the history kept in step with the host.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/host_view.h"
#include "host/jump.h"
#include "navigation/history.h"

namespace retracer {

// What the navigation needs from the main window and the hook library.
class NavigatorPort : public JumpEvents {
 public:
  // ChangeHookEnable of the hook library: the host's reactions to our own jumps are not reported.
  virtual void ChangeHookEnable(bool enable) = 0;
  virtual void DockToHost() = 0;
  virtual void UpdateButtons() = 0;
  // Forgets the mail marked for thread correction.
  virtual void ClearThreadMark() = 0;
  // The host's Unread Jump (command 128, with Ctrl held when "NoScroll" is 1).
  virtual void UnreadJump() = 0;
  // The operation frame: hourglass, buttons disabled, grip in the inactive colour; and back.
  virtual void BeginOperation() = 0;
  virtual void EndOperation() = 0;
};

class Navigator {
 public:
  Navigator(HostView& view, NavigatorPort& port) : view_(view), port_(port) {}

  History& history() { return history_; }
  const History& history() const { return history_; }
  JumpState& jumpState() { return state_; }

  // Empties the history and records the mail the host shows now.
  void ResetHistory();
  // Appends the current mail when the selected folder or the focused row changed.
  void ObserveSelection();
  // The folder half of ObserveSelection.
  void ObserveFolder();

  // Back, Next and the history menus are refused while the host shows a modal dialog (a user cannot
  // drive the host behind it either); the trace says so.
  void BackButtonClick() { GoBack(0); }
  // Next, or Unread Jump when nothing lies ahead (`hasNext` is what the buttons last showed). A Next that
  // finds none of the mails ahead keeps the position, and the host shows the current entry again.
  void NextButtonClick(bool hasNext) { GoForward(0, hasNext); }
  // An item of the Back (tag 1000-1999) or Next (2000-2999) menu.
  void HistoryMenuClick(int tag, bool hasNext);

  // A mail chosen from elsewhere (a bookmark) becomes the newest history entry and is shown, in the frame
  // and with the hook reports off as Back and Next are. When its row is not found, `elsewhere` may name
  // where the mail went: the entry takes that place and the jump is made once more. Refused while the host
  // shows a modal dialog (the history is then left alone).
  enum class Visit { kShown, kNotFound, kRefused };
  Visit VisitMail(const MailRef& m, const std::function<std::optional<MailRef>()>& elsewhere = {});

  // True when the mail's row was selected.
  bool JumpTo(const MailRef& m) { return JumpToMail(view_, m, state_, port_, limits_); }
  void SetLimits(const JumpLimits& limits) { limits_ = limits; }

 private:
  // Back from the entry `skip` slots before the first one Back would try; on to older ones while a mail
  // cannot be found.
  void GoBack(int skip);
  // Next to the entry `skip` slots after the next one, and on to later ones while a mail cannot be found.
  void GoForward(int skip, bool hasNext);
  bool RefusedWhileHostModal();
  // Folder changed since the last observation: the thread mark and the undo offer end. Nothing when the host
  // did not answer while its folder was looked at.
  std::optional<bool> NoteFolder(TreeItem item);

  HostView& view_;
  NavigatorPort& port_;
  History history_;
  JumpState state_;
  JumpLimits limits_;
};

}  // namespace retracer
