// The history of viewed mails: 100 slots, oldest first, and the position of the current entry.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/mail_ref.h"

namespace retracer {

inline constexpr int kHistorySlots = 100;
inline constexpr int kHistoryMenuItems = 10;

// One item of the Back or Next menu.
struct HistoryMenuItem {
  int slot;
  int tag;              // 1000 + i (Back) or 2000 + i (Next)
  std::string caption;  // the subject, cut to fit a menu
};

class History {
 public:
  History() { Reset(); }

  const MailRef& Slot(int i) const { return FHistory[i]; }
  int Position() const { return FHistoryPos; }
  void SetPosition(int pos) { FHistoryPos = pos; }
  // A slot counts as present when its list key is not empty.
  bool Present(int slot) const { return slot >= 0 && slot < kHistorySlots && !FHistory[slot].ListKey.empty(); }
  // A present slot with a folder to go to (only those are ever jumped to).
  bool Reachable(int slot) const { return Present(slot) && !FHistory[slot].Folder.empty(); }

  void Reset();
  // Adds the newest entry after the current one and discards what lay ahead; the oldest goes when full.
  void AppendHistory(const MailRef& m);
  // The current entry read again from the host (the same mail, at another row or with fresh item data).
  void RefreshCurrent(const MailRef& m) {
    if (FHistoryPos >= 0) FHistory[FHistoryPos] = m;
  }
  void InvalidateItemParams();

  bool BackEnabled() const { return FHistoryPos > 0; }
  // True: Next goes forward in the history; false: Next is the host's Unread Jump.
  bool HasNext() const { return FHistoryPos < kHistorySlots - 1 && Present(FHistoryPos + 1); }

  // The Back menu leaves the current entry out while a mail is focused.
  std::vector<HistoryMenuItem> BackMenu(bool mailFocused) const;
  std::vector<HistoryMenuItem> NextMenu() const;

 private:
  std::array<MailRef, kHistorySlots> FHistory;
  int FHistoryPos = -1;
};

// A menu caption of a subject: more than 128 bytes are cut without splitting a double-byte character and
// "..." is appended; an empty subject shows as "(no subject)".
std::string HistoryMenuCaption(const std::string& subject);

}  // namespace retracer
