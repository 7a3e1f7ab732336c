// The bookmark commands: adding the mail the host shows (filed under a folder chosen in the editor), editing
// the whole store in the editor, and jumping to a bookmark's mail, which follows a mail the user moved to
// another folder of the same account.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/prompts.h"
#include "navigation/bookmark_tree.h"
#include "tools/tool_context.h"

namespace retracer {

// The editor as the commands see it: what it is given and what it gives back. `Tag` -2 edits the whole
// store; -1 or a folder's slot chooses a folder (that one preselected), and the chosen folder's slot (-1:
// the root) comes back in `Tag`.
struct BookmarkEditorModel final : DialogModel {
  int Tag = -2;
  BookmarkArray slots;             // the editor's own copy
  CaptionOptions captions;
  int32_t width = 350, height = 236;  // the window's size, in and out
  // The Jump command, with the editor's copy of a slot; false when the mail was not shown.
  std::function<bool(BookmarkEntry&)> jump;
  BookmarkArray result;            // edit mode, on OK: the slots in tree order
  Prompts* prompts = nullptr;      // the editor's own questions and its input box

  bool ChoosesFolder() const { return Tag >= -1; }
};

// What the commands need from the main window.
class BookmarkPort {
 public:
  virtual ~BookmarkPort() = default;
  // The store changed: the menu is built again.
  virtual void BookmarksChanged() = 0;
  // Adding holds the host's MDI window and shows the operation frame meanwhile.
  virtual void BeginOperation() = 0;
  virtual void EndOperation() = 0;
  virtual void EnableHostMdiWindow(bool enable) = 0;
  virtual void ClearThreadMark() = 0;
  virtual void SendHostCommand(int command) = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
  virtual void AddLogLine(const std::string& line) = 0;
};

class Bookmarks {
 public:
  Bookmarks(ToolContext& tools, BookmarkArray& store, TRetracerSettings& settings, BookmarkPort& port)
      : tools_(tools), store_(store), settings_(settings), port_(port) {}

  // How captions show the account and folder now.
  CaptionOptions Captions() const;

  // Adds the mail focused in the host.
  void AddBookmark();
  // Edits the whole store in the editor.
  void EditBookmarks();
  // The menu item of slot `tag`; folders are not jumped to.
  void MenuClick(int tag);
  // Shows the bookmark's mail. A mail that is neither in its folder nor, alone, in another folder of its
  // account makes the bookmark unresolved (its Date emptied) after the user was offered its subject; a mail
  // found elsewhere moves the bookmark there. False when the mail was not shown.
  bool JumpToBookmark(BookmarkEntry& b);

 private:
  // The one other folder of the bookmark's account whose index holds its mail; nothing when none or more.
  std::optional<std::string> FindMovedMail(const BookmarkEntry& b);
  void OfferSubject(const BookmarkEntry& b);
  // The index file of a folder shown with unread counts in its labels: by the labels as shown, else by the
  // folders' own names. Empty when there is none.
  std::string IndexPathOf(const std::string& folderPath, const std::function<void()>& rebuildIndex);
  // Runs the editor on `model` and keeps its size.
  int RunEditor(BookmarkEditorModel& model);

  ToolContext& tools_;
  BookmarkArray& store_;
  TRetracerSettings& settings_;
  BookmarkPort& port_;
};

}  // namespace retracer
