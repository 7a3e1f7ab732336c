// The main window's four popup menus. Their items are reached by the enums below: FMenus[menu::HelpPopup].
// An item whose command is not part of the program yet has no handler and so does not show (win/popup_menu.h);
// the command's code gives it its handler when it lands.
#pragma once

#include <cstddef>
#include <vector>

#include "core/key_code.h"
#include "navigation/history.h"
#include "win/popup_menu.h"

namespace retracer {

namespace menu {

// SystemPopupMenu, the grip's right-click menu.
enum SystemItem : size_t { SettingPopup, SPopSort, ReferencePopup, N1, HelpPopup, AboutPopup, QuitPopup };
// MarkPopup, the history menu of Back and Next: ten entries first.
enum MarkItem : size_t { MPop0 = 0, N2 = kHistoryMenuItems, MPopReference, MPopJump };
// ThreadPopup, the right-click menu of Thread Repair.
enum ThreadItem : size_t { CorrectPopup, RepairTPop, JumpTPop, DateRepairTPop, EditPropTPop };
// BookmarkPopup, the menu of BookMark: three fixed items, then the bookmarks (a cascading menu).
enum BookmarkItem : size_t { BmPopAdd, BmPopSort, N5, kFirstBookmark };

// The images of the shared image list.
enum Image : int {
  imgAddBookmark = 0, imgEditBookmark = 1, imgFolder = 2, imgFolderOpen = 3, imgMail = 4, imgPreferences = 7,
  imgReferenceJump = 8, imgUndo = 9, imgHelp = 10, imgAbout = 11, imgExit = 12, imgUnreadJump = 13,
  imgJumpToMarked = 14, imgDateCorrection = 15, imgCorrectThreading = 16, imgEditProperty = 17,
};

}  // namespace menu

class FormMenus {
 public:
  win::PopupMenu SystemPopupMenu, MarkPopup, ThreadPopup, BookmarkPopup;

  // Builds the items with their captions and images; the main window gives them their handlers.
  void Create(const std::string& correctThreadingCaption);

  win::MenuItem& operator[](menu::SystemItem i) { return SystemPopupMenu.items[i]; }
  win::MenuItem& operator[](menu::MarkItem i) { return MarkPopup.items[i]; }
  win::MenuItem& operator[](menu::ThreadItem i) { return ThreadPopup.items[i]; }
  win::MenuItem& operator[](menu::BookmarkItem i) { return BookmarkPopup.items[i]; }

  // The Back (true) or Next menu with its entries.
  void FillHistoryMenu(bool back, const std::vector<HistoryMenuItem>& entries);
  // "Correct Threading This Mail" or, with a mail marked, "Connect Threading This Mail" and the jump to it.
  void SetThreadMark(bool marked, const std::string& caption);
  // The menu item that makes a key command available (Reference Jump, Add and Edit Bookmark); null for the
  // others.
  win::MenuItem* CommandItem(TKeyCommand command);
};

}  // namespace retracer
