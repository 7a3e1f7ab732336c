// Popup menus.
#include "win/popup_menu.h"

namespace retracer::win {
namespace {

// Menu pictures are drawn by the owner; the item data carries the picture's index plus one.
constexpr ULONG_PTR kImageTag = 0x52540000;

bool IsSeparator(const MenuItem& item) { return item.caption == "-"; }

bool Shows(const MenuItem& item) {
  return item.visible && !IsSeparator(item) && (item.onClick || !item.children.empty());
}

void AppendSeparator(HMENU menu) {
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE;
  mii.fType = MFT_SEPARATOR;
  InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &mii);
}

}  // namespace

std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

bool PopupMenu::HasShownItems() const {
  for (const MenuItem& item : items)
    if (Shows(item)) return true;
  return false;
}

HMENU PopupMenu::Build(std::vector<MenuItem>& list, std::vector<MenuItem*>& byId) {
  HMENU menu = CreatePopupMenu();
  bool separatorDue = false;  // a separator waits for an item that shows after it
  for (MenuItem& item : list) {
    if (IsSeparator(item)) {
      separatorDue = separatorDue || (item.visible && GetMenuItemCount(menu) > 0);
      continue;
    }
    if (!Shows(item)) continue;
    if (separatorDue) AppendSeparator(menu);
    separatorDue = false;
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    mii.dwTypeData = item.caption.data();
    byId.push_back(&item);
    mii.wID = static_cast<UINT>(byId.size());
    mii.fState = (item.enabled ? MFS_ENABLED : MFS_DISABLED) | (item.isDefault ? MFS_DEFAULT : 0);
    mii.dwItemData = item.image >= 0 ? kImageTag + static_cast<ULONG_PTR>(item.image) : 0;
    if (item.image >= 0) {
      mii.fMask |= MIIM_BITMAP;
      mii.hbmpItem = HBMMENU_CALLBACK;
    }
    if (!item.children.empty()) {
      mii.fMask |= MIIM_SUBMENU;
      mii.hSubMenu = Build(item.children, byId);
    }
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &mii);
  }
  return menu;
}

void PopupMenu::Popup(HWND owner, POINT at) {
  if (!HasShownItems()) return;
  std::vector<MenuItem*> byId;
  HMENU menu = Build(items, byId);
  // The owner is not made the foreground window: the program's input is attached to the host's, so the
  // menu tracks the mouse and keyboard as it is, and taking the activation from the host would only make it
  // flicker (and, on some systems, cancel the menu as the activation change arrives).
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  PostMessageA(owner, WM_NULL, 0, 0);
  if (chosen == 0 || chosen > byId.size()) return;
  MenuItem* item = byId[chosen - 1];
  if (item->onClick && item->enabled) item->onClick(*item);
}

bool PopupMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis->CtlType != ODT_MENU || (mis->itemData & 0xFFFF0000u) != kImageTag) return false;
  mis->itemWidth = 16;
  mis->itemHeight = 16;
  return true;
}

bool PopupMenu::DrawItem(DRAWITEMSTRUCT* dis, HIMAGELIST images) {
  if (dis->CtlType != ODT_MENU || (dis->itemData & 0xFFFF0000u) != kImageTag) return false;
  const int image = static_cast<int>(dis->itemData & 0xFFFF);
  const int y = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - 16) / 2;
  ImageList_Draw(images, image, dis->hDC, dis->rcItem.left, y,
                 (dis->itemState & ODS_DISABLED) ? ILD_TRANSPARENT | ILD_BLEND50 : ILD_TRANSPARENT);
  return true;
}

}  // namespace retracer::win
