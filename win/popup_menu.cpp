// Popup menus.
#include "win/popup_menu.h"

#include "core/code_page.h"

namespace retracer::win {
namespace {

// Menu pictures are drawn by the owner; the item data carries the picture's index plus one.
constexpr ULONG_PTR kImageTag = 0x52540000;
constexpr int kImageSize = 16;
// The space between a picture and its caption.
constexpr int kImageGap = 6;

// A caption no wider than a third of the screen: a longer one is cut (never inside a double-byte character
// or a doubled "&") and "..." is appended.
std::string FitToScreen(const std::string& caption) {
  const int limit = GetSystemMetrics(SM_CXSCREEN) / 3;
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (limit <= 0 || !SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return caption;
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontIndirectA(&ncm.lfMenuFont);
  HGDIOBJ old = SelectObject(dc, font);
  const auto width = [&](const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  };
  std::string fitted = caption;
  if (width(caption) > limit) {
    // The longest prefix that fits with the dots.
    size_t low = 0, high = caption.size();
    while (low < high) {
      const size_t mid = SystemCodePage().CharBoundaryAtOrBefore(caption, (low + high + 1) / 2);
      if (mid <= low) break;
      if (width(caption.substr(0, mid) + "...") <= limit) low = mid;
      else high = mid - 1;
    }
    size_t keep = SystemCodePage().CharBoundaryAtOrBefore(caption, low);
    size_t amps = 0;
    while (amps < keep && caption[keep - 1 - amps] == '&') ++amps;
    if (amps % 2) --keep;
    fitted = caption.substr(0, keep) + "...";
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return fitted;
}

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

// While a menu is up, the keys that drive menus are taken from the keyboard before they reach anyone and
// handed to the menu's loop in this thread. The keyboard focus stays where it is (in the host, whose input
// is attached to ours): taking the foreground instead closes menus under Wine as the activation settles.
HWND menuOwner = nullptr;

LRESULT CALLBACK MenuKeys(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && menuOwner) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    switch (key->vkCode) {
      case VK_UP:
      case VK_DOWN:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_HOME:
      case VK_END:
      case VK_RETURN:
      case VK_ESCAPE: {
        const bool up = (key->flags & LLKHF_UP) != 0;
        const LPARAM data = 1 | (static_cast<LPARAM>(key->scanCode & 0xFF) << 16) |
                            ((key->flags & LLKHF_EXTENDED) ? (1 << 24) : 0) | (up ? static_cast<LPARAM>(0xC0000000) : 0);
        PostMessageA(menuOwner, up ? WM_KEYUP : WM_KEYDOWN, key->vkCode, data);
        return 1;
      }
      default: break;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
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
  std::string shown;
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
    // The menu keeps a copy of the text.
    shown = FitToScreen(item.caption);
    mii.dwTypeData = shown.data();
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
  menuOwner = owner;
  HHOOK keys = SetWindowsHookExA(WH_KEYBOARD_LL, MenuKeys, GetModuleHandleA(nullptr), 0);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  if (keys) UnhookWindowsHookEx(keys);
  menuOwner = nullptr;
  DestroyMenu(menu);
  PostMessageA(owner, WM_NULL, 0, 0);
  if (chosen == 0 || chosen > byId.size()) return;
  MenuItem* item = byId[chosen - 1];
  if (item->onClick && item->enabled) item->onClick(*item);
}

bool PopupMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis->CtlType != ODT_MENU || (mis->itemData & 0xFFFF0000u) != kImageTag) return false;
  // The picture and the gap before the caption.
  mis->itemWidth = kImageSize + kImageGap;
  mis->itemHeight = kImageSize;
  return true;
}

bool PopupMenu::DrawItem(DRAWITEMSTRUCT* dis, HIMAGELIST images) {
  if (dis->CtlType != ODT_MENU || (dis->itemData & 0xFFFF0000u) != kImageTag) return false;
  const int image = static_cast<int>(dis->itemData & 0xFFFF);
  const int y = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - kImageSize) / 2;
  ImageList_Draw(images, image, dis->hDC, dis->rcItem.left, y,
                 (dis->itemState & ODS_DISABLED) ? ILD_TRANSPARENT | ILD_BLEND50 : ILD_TRANSPARENT);
  return true;
}

}  // namespace retracer::win
