// The main window's menus.
#include "app/form_menus_win.h"

namespace retracer {
namespace {

using namespace menu;

win::MenuItem Item(const std::string& caption, int image) {
  win::MenuItem item;
  item.caption = caption;
  item.image = image;
  return item;
}

win::MenuItem Separator() { return Item("-", -1); }

}  // namespace

void FormMenus::Create(const std::string& correctThreadingCaption) {
  // In the order of the enums.
  SystemPopupMenu.items = {
      Item("Preferences", imgPreferences), Item("Edit Bookmark", imgEditBookmark),
      Item("Reference Jump", imgReferenceJump), Separator(), Item("Help", imgHelp),
      Item("About \"Retracer\"", imgAbout), Item("Exit", imgExit),
  };
  MarkPopup.items.assign(kHistoryMenuItems, Item("", imgMail));
  for (int i = 0; i < kHistoryMenuItems; ++i) {
    MarkPopup.items[static_cast<size_t>(i)].tag = i;
    MarkPopup.items[static_cast<size_t>(i)].visible = false;
  }
  MarkPopup.items.push_back(Separator());
  MarkPopup.items.push_back(Item("Reference Jump", imgReferenceJump));
  MarkPopup.items.push_back(Item("Unread Jump", imgUnreadJump));
  ThreadPopup.items = {
      Item(correctThreadingCaption, imgCorrectThreading), Item("Undo while before thread correction", imgUndo),
      Item("Jump to the present marking mail", imgJumpToMarked), Item("Date Correction", imgDateCorrection),
      Item("Edit Mail Property", imgEditProperty),
  };
  (*this)[CorrectPopup].isDefault = true;
  (*this)[RepairTPop].enabled = false;
  BookmarkPopup.items = {Item("Add Bookmark", imgAddBookmark), Item("Edit Bookmark", imgEditBookmark), Separator()};
}

void FormMenus::FillHistoryMenu(bool back, const std::vector<HistoryMenuItem>& entries) {
  (*this)[MPopReference].visible = back;
  (*this)[MPopJump].visible = !back;
  for (size_t i = 0; i < kHistoryMenuItems; ++i) MarkPopup.items[i].visible = false;
  for (size_t i = 0; i < entries.size() && i < kHistoryMenuItems; ++i) {
    win::MenuItem& item = MarkPopup.items[i];
    item.caption = win::MenuText(entries[i].caption);
    item.tag = entries[i].tag;
    item.image = imgMail;
    item.visible = true;
    item.isDefault = i == 0;
  }
  (*this)[MPopJump].isDefault = !back && entries.empty();
}

void FormMenus::SetThreadMark(bool marked, const std::string& caption) {
  (*this)[JumpTPop].enabled = marked;
  (*this)[CorrectPopup].caption = caption;
  (*this)[CorrectPopup].image = marked ? imgJumpToMarked : imgCorrectThreading;
}

win::MenuItem* FormMenus::CommandItem(TKeyCommand command) {
  switch (command) {
    case kcReferenceJump: return &(*this)[ReferencePopup];
    case kcAddBookmark: return &(*this)[BmPopAdd];
    case kcEditBookmark: return &(*this)[BmPopSort];
    default: return nullptr;
  }
}

}  // namespace retracer
