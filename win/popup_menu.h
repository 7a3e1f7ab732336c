// Popup menus described as data (caption, picture, tag, visible, enabled, default, submenu) and built afresh
// at each popup, with the pictures drawn from an image list. The program reaches its items by reference (an
// index of its own enum), never by a name looked up at run time.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace retracer::win {

// An item shows only when it is visible and has something to do: a handler or a submenu. So the item of a
// command that is not part of the program is not shown at all. A separator shows only between two items
// that show.
struct MenuItem {
  std::string caption;  // "-" makes a separator; "&" marks no access key (shown as it is)
  int image = -1;
  int tag = 0;
  bool visible = true;
  bool enabled = true;
  bool isDefault = false;
  std::function<void(MenuItem&)> onClick;
  std::vector<MenuItem> children;  // a submenu
};

class PopupMenu {
 public:
  std::vector<MenuItem> items;

  // True when at least one item would show.
  bool HasShownItems() const;
  // Shows the menu at a screen position and runs the chosen item's handler after it has closed. A menu with
  // nothing to show does not open.
  void Popup(HWND owner, POINT at);

  // The owner's WM_MEASUREITEM and WM_DRAWITEM for menu pictures; true when handled.
  static bool MeasureItem(MEASUREITEMSTRUCT* mis);
  static bool DrawItem(DRAWITEMSTRUCT* dis, HIMAGELIST images);

 private:
  HMENU Build(std::vector<MenuItem>& list, std::vector<MenuItem*>& byId);
};

// "&" doubled, so that a text shows as it is in a menu.
std::string MenuText(const std::string& text);

}  // namespace retracer::win
