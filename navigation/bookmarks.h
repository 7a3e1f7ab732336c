// The bookmark store: what a slot is, the text shown for it, the shape of the cascading menu, and where a
// new bookmark goes. Slots are kept in tree order: a bookmark folder is followed by its descendants, each
// with a greater Level, and the first empty slot ends the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "navigation/bookmark_entry.h"

namespace retracer {

// Adding is refused once this slot is taken; the editor may fill every slot.
inline constexpr int kLastAddableSlot = 255;

// Pictures of the bookmark menu and the editor's tree (indexes of the program's image list).
enum BookmarkImage : int {
  kImgBookmarkRoot = 0, kImgBookmarkRootSelected = 1, kImgBookmarkFolder = 2, kImgBookmarkFolderOpen = 3,
  kImgBookmarkMail = 4, kImgBookmarkMailSelected = 5, kImgBookmarkUnresolved = 6,
};

inline bool SlotInUse(const BookmarkEntry& b) { return b.Level >= 0; }
// "\\name": a folder of the user's own, which holds bookmarks.
inline bool IsBookmarkFolder(const BookmarkEntry& b) { return b.Folder.size() >= 2 && b.Folder[0] == '\\' && b.Folder[1] == '\\'; }
// "\": a slot that keeps its place and shows nothing.
inline bool IsPlaceholder(const BookmarkEntry& b) { return b.Folder == "\\"; }
// A mail bookmark whose mail was not found again.
inline bool IsUnresolved(const BookmarkEntry& b) { return b.Date.empty(); }

// How the menu shows where a mail lies: its account (the tree's top label) and its folder.
struct CaptionOptions {
  bool showAccount = true;
  bool showFolder = false;
  std::string firstRoot;  // the label of the host's first top-level tree item
};

// The text shown for a slot in the menu and the editor. A mail's caption is cut to 100 bytes (99 when the
// cut would split a double-byte character) followed by "..."; a mail that would show nothing shows
// "(no subject)", so that its item can still be seen and chosen.
std::string BookmarkCaption(const BookmarkEntry& b, const CaptionOptions& options);

// One item of the cascading menu.
struct BookmarkMenuEntry {
  std::string caption;
  int tag = 0;  // the slot number
  int image = kImgBookmarkMail;
  bool enabled = true;
  bool folder = false;
  std::vector<BookmarkMenuEntry> children;
};

// The bookmark items of the menu (after its fixed items): folders with their submenus, an empty folder with
// one disabled "(none)" child, a placeholder disabled.
std::vector<BookmarkMenuEntry> BookmarkMenu(const BookmarkArray& slots, const CaptionOptions& options);

// True when no bookmark can be added.
inline bool BookmarksFull(const BookmarkArray& slots) { return SlotInUse(slots[kLastAddableSlot]); }

// The folder the editor offers first for a mail under the tree's top label `root`: the first bookmark
// folder named after it at the top level; -1 (the editor's root) when there is none.
int PreselectedFolder(const BookmarkArray& slots, std::string_view root);

// Where a bookmark filed under `chosen` (a folder's slot, or -1 for the top) goes: after the folder's
// descendants, as its last child.
struct InsertionPoint {
  int slot = 0;
  int level = 1;
};
InsertionPoint FindInsertionPoint(const BookmarkArray& slots, int chosen);
// True when the insertion point lies past the slots a bookmark may take.
inline bool InsertionTooFar(const InsertionPoint& at) { return at.slot >= kBookmarkSlots - 1; }
// Puts `entry` at the insertion point with its level. A slot there that holds an entry moves down with all
// after it; a placeholder or an empty slot is overwritten.
void InsertBookmark(BookmarkArray& slots, const InsertionPoint& at, BookmarkEntry entry);

// "seconds@size" of an index entry: the stored time as an unsigned number.
std::string BookmarkDate(int32_t dateStamp, int32_t size);
// The stored seconds and the text from the "@" on ("@size"); seconds 0 when they are not a number.
struct BookmarkDateParts {
  uint32_t seconds = 0;
  std::string rest;
};
BookmarkDateParts SplitBookmarkDate(std::string_view date);

}  // namespace retracer
