// The main window's bookmarks: the commands on its store, the items of the BookMark menu built from it,
// and what the window does for them (the operation frame, the host's MDI window, the clipboard).
#pragma once

#include <windows.h>

#include <string>

#include "app/form_menus_win.h"
#include "mailbox/host_edit.h"
#include "navigation/bookmark_commands.h"
#include "navigation/navigator.h"

namespace retracer {

class FormBookmarks final : private BookmarkPort {
 public:
  // `navigation` and `hostEdit` are the main window's sides that the frame and the host's MDI window need.
  FormBookmarks(ToolContext& tools, BookmarkArray& store, TRetracerSettings& settings, FormMenus& menus,
                NavigatorPort& navigation, HostEditPort& hostEdit)
      : commands_(tools, store, settings, *this), store_(store), menus_(menus), navigation_(navigation),
        hostEdit_(hostEdit), view_(tools.view) {}

  // The window that owns the clipboard text; the menu items' handlers.
  void Attach(HWND form);
  // The bookmark items after the menu's fixed ones (at attach, after a change and after the preferences).
  void BuildBookmarkMenu();
  // Before the BookMark menu shows: "Add Bookmark" only while the host shows a mail.
  void PrepareMenu();

  Bookmarks& commands() { return commands_; }

 private:
  // BookmarkPort
  void BookmarksChanged() override { BuildBookmarkMenu(); }
  void BeginOperation() override { navigation_.BeginOperation(); }
  void EndOperation() override { navigation_.EndOperation(); }
  void EnableHostMdiWindow(bool enable) override { hostEdit_.EnableHostMdiWindow(enable); }
  void ClearThreadMark() override { navigation_.ClearThreadMark(); }
  void SendHostCommand(int command) override { hostEdit_.SendHostCommand(command); }
  void CopyToClipboard(const std::string& text) override;
  void AddLogLine(const std::string& line) override { navigation_.AddLogLine(line); }

  win::MenuItem MenuItemOf(const BookmarkMenuEntry& entry);

  Bookmarks commands_;
  BookmarkArray& store_;
  FormMenus& menus_;
  NavigatorPort& navigation_;
  HostEditPort& hostEdit_;
  HostView& view_;
  HWND form_ = nullptr;
};

}  // namespace retracer
