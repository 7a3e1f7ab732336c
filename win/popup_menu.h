// Popup menus described as data (caption, picture, tag, visible, enabled, default) and built afresh at
// each popup, with the pictures drawn from an image list.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace retracer::win {

struct MenuItem {
  std::string name;     // the component name, for lookups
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
  std::function<void()> onPopup;  // runs before the menu is built

  // By component name, compared without regard to case; nullptr when there is none.
  MenuItem* Find(const std::string& name);

  // Shows the menu at a screen position and runs the chosen item's handler after it has closed.
  void Popup(HWND owner, POINT at, HIMAGELIST images);

  // The owner's WM_MEASUREITEM and WM_DRAWITEM for menu pictures; true when handled.
  static bool MeasureItem(MEASUREITEMSTRUCT* mis);
  static bool DrawItem(DRAWITEMSTRUCT* dis, HIMAGELIST images);

 private:
  HMENU Build(std::vector<MenuItem>& list, std::vector<MenuItem*>& byId);
};

// "&" doubled, so that a text shows as it is in a menu.
std::string MenuText(const std::string& text);

}  // namespace retracer::win
