// The bookmark store's rules: captions, the menu's shape and the insertion of a new bookmark.
#include "navigation/bookmarks.h"

#include <limits>

#include "core/code_page.h"
#include "core/text.h"

namespace retracer {
namespace {

// The caption's byte limit before "..." is added.
constexpr size_t kCaptionBytes = 100;

// True when byte `index` of `s` is the second byte of a double-byte character.
bool IsTrailByte(std::string_view s, size_t index) {
  const AnsiCodePage& page = SystemCodePage();
  // Scans from the start, because a byte is a lead only in context. A lead byte with a byte after
  // it forms a pair, and ++i skips the trail so that it is not read as a lead.
  for (size_t i = 0; i < s.size() && i <= index; ++i) {
    if (!page.IsLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) continue;
    if (i + 1 == index) return true;
    ++i;
  }
  return false;
}

BookmarkMenuEntry MenuEntry(const BookmarkEntry& b, int slot, const CaptionOptions& options) {
  BookmarkMenuEntry e;
  e.caption = BookmarkCaption(b, options);
  e.tag = slot;
  e.enabled = !IsPlaceholder(b);
  e.image = IsUnresolved(b) ? kImgBookmarkUnresolved : kImgBookmarkMail;
  return e;
}

int FillSubmenu(const BookmarkArray& slots, BookmarkMenuEntry& parent, int s, const CaptionOptions& options);

// A folder's item with its submenu, or with one disabled "(none)" when nothing lies below it. Returns the
// last slot the folder consumed.
int FolderEntry(const BookmarkArray& slots, BookmarkMenuEntry& e, int s, const CaptionOptions& options) {
  e.folder = true;
  e.image = kImgBookmarkFolder;
  e.enabled = true;
  // The folder has contents when the next slot is used and deeper. Otherwise it gets a disabled
  // "(none)" child tagged with the next slot number, and only its own slot is consumed.
  if (s + 1 < kBookmarkSlots && SlotInUse(slots[s + 1]) && slots[s + 1].Level > slots[s].Level)
    return FillSubmenu(slots, e, s, options);
  BookmarkMenuEntry none;
  none.caption = "(none)";
  none.tag = s + 1;
  none.image = kImgBookmarkMail;
  none.enabled = false;
  e.children.push_back(std::move(none));
  return s;
}

int FillSubmenu(const BookmarkArray& slots, BookmarkMenuEntry& parent, int s, const CaptionOptions& options) {
  const int32_t base = slots[s].Level;
  int k = s + 1;
  while (k < kBookmarkSlots && SlotInUse(slots[k]) && slots[k].Level > base) {
    BookmarkMenuEntry e = MenuEntry(slots[k], k, options);
    // MenuEntry chose the picture by the empty Date; a placeholder always shows the mail picture.
    if (IsPlaceholder(slots[k])) e.image = kImgBookmarkMail;
    if (IsBookmarkFolder(slots[k])) k = FolderEntry(slots, e, k, options);
    parent.children.push_back(std::move(e));
    ++k;
  }
  // k is one past the last child, so k - 1 is the last slot consumed and the caller's ++ resumes
  // after it.
  return k - 1;
}

}  // namespace

std::string BookmarkCaption(const BookmarkEntry& b, const CaptionOptions& options) {
  if (IsBookmarkFolder(b)) return b.Folder.substr(2);
  if (IsPlaceholder(b)) return "(none)";
  const AnsiCodePage& page = SystemCodePage();
  // The Folder's first byte is dropped. Example: "\Acct\Inbox" with firstRoot "Acct" gives
  // "Inbox\" when folders are shown; when they are not, it gives "Acct\", which is then cleared
  // because it equals the root.
  std::string place = b.Folder.empty() ? std::string() : b.Folder.substr(1);
  const std::string root = options.firstRoot + "\\";
  if (!options.showAccount) {
    place.clear();
  } else if (options.showFolder) {
    place += '\\';
    // Only a whole first label is the first root's: "Boxer\" is not under "Box".
    if (!options.firstRoot.empty() && place.compare(0, root.size(), root) == 0) place.erase(0, root.size());
  } else {
    const size_t slash = page.Find(place, "\\");
    place = slash == std::string::npos ? place + "\\" : place.substr(0, slash + 1);
    if (place == root) place.clear();
  }
  std::string caption = place + b.Subject;
  if (caption.empty()) return "(no subject)";
  if (caption.size() > kCaptionBytes) {
    // If byte 99 is the trail of a pair, 100 bytes keep the pair whole; otherwise 99 are kept, so
    // that a lead byte at 99 is not split from its trail.
    caption.resize(IsTrailByte(caption, kCaptionBytes - 1) ? kCaptionBytes : kCaptionBytes - 1);
    caption += "...";
  }
  return caption;
}

std::vector<BookmarkMenuEntry> BookmarkMenu(const BookmarkArray& slots, const CaptionOptions& options) {
  std::vector<BookmarkMenuEntry> items;
  for (int s = 0; s < kBookmarkSlots && SlotInUse(slots[s]); ++s) {
    BookmarkMenuEntry e = MenuEntry(slots[s], s, options);
    if (IsBookmarkFolder(slots[s])) s = FolderEntry(slots, e, s, options);
    items.push_back(std::move(e));
  }
  return items;
}

int PreselectedFolder(const BookmarkArray& slots, std::string_view root) {
  const std::string name = "\\\\" + std::string(root);
  for (int s = 0; s < kBookmarkSlots; ++s)
    if (SlotInUse(slots[s]) && slots[s].Folder == name && slots[s].Level == slots[0].Level) return s;
  return -1;
}

InsertionPoint FindInsertionPoint(const BookmarkArray& slots, int chosen) {
  InsertionPoint at;
  if (chosen >= 0 && chosen < kBookmarkSlots) {
    // chosen of -1 keeps slot 0 and level 1. The scan below passes every slot at least as deep as
    // the new level. Example: chosen 3 at Level 1, then slots 4 (2), 5 (3), 6 (1): the new entry
    // gets Level 2 and slot 6.
    at.level = slots[chosen].Level + 1;
    at.slot = chosen > 0 ? chosen + 1 : (IsBookmarkFolder(slots[0]) ? 1 : 0);
  }
  while (at.slot < kBookmarkSlots && SlotInUse(slots[at.slot]) && slots[at.slot].Level >= at.level) ++at.slot;
  return at;
}

void InsertBookmark(BookmarkArray& slots, const InsertionPoint& at, BookmarkEntry entry) {
  if (at.slot < 0 || at.slot >= kBookmarkSlots) return;
  if (SlotInUse(slots[at.slot]) && !IsPlaceholder(slots[at.slot]))
    for (int i = kBookmarkSlots - 1; i > at.slot; --i) slots[i] = slots[i - 1];
  entry.Level = at.level;
  slots[at.slot] = std::move(entry);
}

std::string BookmarkDate(int32_t dateStamp, int32_t size) {
  // The cast prints a negative stamp as a large unsigned number, which SplitBookmarkDate accepts
  // back.
  return std::to_string(static_cast<uint32_t>(dateStamp)) + "@" + std::to_string(size);
}

BookmarkDateParts SplitBookmarkDate(std::string_view date) {
  BookmarkDateParts parts;
  const size_t at = date.find('@');
  const std::optional<int64_t> n = ParseDecimal(date.substr(0, at));
  // Zero, negative, unparsable or out-of-range seconds leave 0. rest keeps the "@"; text with no
  // "@" is parsed whole as seconds and leaves rest empty.
  if (n && *n > 0 && *n <= std::numeric_limits<uint32_t>::max()) parts.seconds = static_cast<uint32_t>(*n);
  if (at != std::string_view::npos) parts.rest = std::string(date.substr(at));
  return parts;
}

}  // namespace retracer
