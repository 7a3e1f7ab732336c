// The history of viewed mails.
#include "navigation/history.h"

#include "core/code_page.h"

namespace retracer {

// Position -1 means there is no current entry, so BackEnabled is false. HasNext is also false,
// because slot 0 no longer has a list key.
void History::Reset() {
  for (MailRef& m : FHistory) m = MailRef{};
  FHistoryPos = -1;
}

void History::AppendHistory(const MailRef& m) {
  // With the position already on the last slot (99), slots 1..99 move down one and slot 0's entry
  // is lost, so the new entry takes slot 99. Otherwise the position advances, for example from 4
  // to 5.
  if (FHistoryPos >= kHistorySlots - 1) {
    for (int i = 1; i < kHistorySlots; ++i) FHistory[i - 1] = std::move(FHistory[i]);
    FHistoryPos = kHistorySlots - 1;
  } else {
    ++FHistoryPos;
  }
  FHistory[FHistoryPos] = m;
  // Clearing only ListKey is enough for Present, and so Reachable, to treat the later slots as
  // empty. Their Folder and Subject stay.
  for (int i = FHistoryPos + 1; i < kHistorySlots; ++i) FHistory[i].ListKey.clear();
}

void History::InvalidateItemParams() {
  for (MailRef& m : FHistory) m.ItemParam = -1;
}

std::vector<HistoryMenuItem> History::BackMenu(bool mailFocused) const {
  std::vector<HistoryMenuItem> items;
  // With a mail focused at position 5, the menu lists slots 4, 3, …; without one it lists 5, 4, ….
  // The list stops at the first empty slot, and tag 1000 + i becomes GoBack's skip.
  const int back = mailFocused ? 1 : 0;
  for (int i = 0; i < kHistoryMenuItems; ++i) {
    const int s = FHistoryPos - back - i;
    if (s < 0 || !Present(s)) break;
    items.push_back({s, 1000 + i, HistoryMenuCaption(FHistory[s].Subject)});
  }
  return items;
}

std::vector<HistoryMenuItem> History::NextMenu() const {
  std::vector<HistoryMenuItem> items;
  for (int i = 0; i < kHistoryMenuItems; ++i) {
    // Starts at the slot after the current one. It stops at slot 99 or the first empty slot, and
    // tag 2000 + i becomes GoForward's skip.
    const int s = FHistoryPos + i + 1;
    if (s > kHistorySlots - 1 || !Present(s)) break;
    items.push_back({s, 2000 + i, HistoryMenuCaption(FHistory[s].Subject)});
  }
  return items;
}

std::string HistoryMenuCaption(const std::string& subject) {
  constexpr size_t kLimit = 128;
  if (subject.empty()) return "(no subject)";
  if (subject.size() <= kLimit) return subject;
  // Byte 128 closing a double-byte character keeps it whole; otherwise 127 bytes leave room for the dots.
  const size_t whole = SystemCodePage().CharBoundaryAtOrBefore(subject, kLimit);
  const size_t keep = whole == kLimit && SystemCodePage().CharBoundaryAtOrBefore(subject, kLimit - 1) != kLimit - 1
                          ? kLimit
                          : kLimit - 1;
  return subject.substr(0, keep) + "...";
}

}  // namespace retracer
