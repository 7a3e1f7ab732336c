// The main window's bookmarks.
#include "app/form_bookmarks_win.h"

#include <cstring>

#include "host/readers.h"

namespace retracer {

void FormBookmarks::Attach(HWND form) {
  form_ = form;
  menus_[menu::BmPopAdd].onClick = [this](win::MenuItem&) { commands_.AddBookmark(); };
  menus_[menu::BmPopSort].onClick = [this](win::MenuItem&) { commands_.EditBookmarks(); };
  menus_[menu::SPopSort].onClick = [this](win::MenuItem&) { commands_.EditBookmarks(); };
}

win::MenuItem FormBookmarks::MenuItemOf(const BookmarkMenuEntry& entry) {
  win::MenuItem item;
  item.caption = win::MenuText(entry.caption);
  item.image = entry.image;
  item.tag = entry.tag;
  item.enabled = entry.enabled;
  // Every item needs a handler to show; a folder's does nothing.
  if (entry.folder) {
    item.onClick = [](win::MenuItem&) {};
  } else {
    item.onClick = [this](win::MenuItem& chosen) { commands_.MenuClick(chosen.tag); };
  }
  for (const BookmarkMenuEntry& child : entry.children) item.children.push_back(MenuItemOf(child));
  return item;
}

void FormBookmarks::BuildBookmarkMenu() {
  std::vector<win::MenuItem>& items = menus_.BookmarkPopup.items;
  items.resize(menu::kFirstBookmark);
  for (const BookmarkMenuEntry& entry : BookmarkMenu(store_, commands_.Captions())) items.push_back(MenuItemOf(entry));
}

void FormBookmarks::PrepareMenu() { menus_[menu::BmPopAdd].enabled = !GetHeaderDate(view_).empty(); }

void FormBookmarks::CopyToClipboard(const std::string& text) {
  if (!OpenClipboard(form_)) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

}  // namespace retracer
