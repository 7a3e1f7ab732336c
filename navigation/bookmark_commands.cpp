// The bookmark commands.
#include "navigation/bookmark_commands.h"

#include <algorithm>

#include "app/settings.h"
#include "core/text.h"
#include "core/zone_time.h"
#include "host/list_date.h"
#include "host/readers.h"
#include "mailbox/data_folders.h"
#include "mailbox/index_file.h"
#include "navigation/navigator.h"
#include "resources/resource_ids.h"

namespace retracer {
namespace {

// Help numbers passed with the error messages: 41 when the mail is missing from the index, 42 when
// no index file is found, 66 with the question shown for a bookmark whose mail was not found.
constexpr int kHelpMailNotInIndex = 41;
constexpr int kHelpIndexNotFound = 42;
constexpr int kHelpBookmarkNotFound = 66;
// A host whose tree answers garbage could lead the walk round in circles.
constexpr int kMostFoldersWalked = 5000;

// Closes the adding frame on every way out: the menu is built again and the host is given back.
class AddFrame {
 public:
  // The operation frame starts and the host's MDI window is disabled here. Both stay that way
  // until the object leaves scope, on whichever return AddBookmark takes.
  explicit AddFrame(BookmarkPort& port) : port_(port) {
    port_.BeginOperation();
    port_.EnableHostMdiWindow(false);
  }
  // Runs on every return of AddBookmark, the early ones included, so the menu is rebuilt and the
  // host window is enabled again even when nothing was added.
  ~AddFrame() {
    port_.BookmarksChanged();
    port_.EndOperation();
    port_.EnableHostMdiWindow(true);
  }
  // Copying is deleted because a copy would run the closing steps a second time.
  AddFrame(const AddFrame&) = delete;
  AddFrame& operator=(const AddFrame&) = delete;

 private:
  BookmarkPort& port_;
};

}  // namespace

// Built again on each call from the current settings, so a change to the settings shows in the
// next editor run.
CaptionOptions Bookmarks::Captions() const {
  return {settings_.BookmarkShowAccount, settings_.BookmarkShowFolder, GetFirstRootText(tools_.view)};
}

// The jump callback captures this object, so the model must not outlive it. The window size goes
// back to the settings whatever the dialog returns, so a cancelled editor also keeps its new size.
int Bookmarks::RunEditor(BookmarkEditorModel& model) {
  model.captions = Captions();
  model.width = settings_.BookmarkWindowWidth;
  model.height = settings_.BookmarkWindowHeight;
  model.jump = [this](BookmarkEntry& b) { return JumpToBookmark(b); };
  model.prompts = &tools_.prompts;
  const int result = tools_.prompts.RunDialog(model);
  settings_.BookmarkWindowWidth = model.width;
  settings_.BookmarkWindowHeight = model.height;
  return result;
}

void Bookmarks::AddBookmark() {
  AddFrame frame(port_);
  Prompts& prompts = tools_.prompts;
  HostView& view = tools_.view;
  // A full store is reported before anything is read from the host.
  if (BookmarksFull(store_)) {
    ShowErrorMessage(prompts, IDS_BOOKMARKS_FULL);
    return;
  }
  const TreeItem folderItem = GetSelectedFolderItem(view);
  const int row = GetFocusedMailIndex(view);
  // With no focused mail row the command ends silently, and the frame still closes.
  if (row < 0) return;
  // The mail is read before the editor opens: the host's list may change while the user chooses. The
  // folder is kept by its own name, without the unread count its label shows now.
  const std::string shownFolder = GetFolderPath(view, folderItem);
  const std::string folder = FolderPathWithoutCounts(shownFolder);
  const std::string subject = GetSubjectColumn(view, row);
  const std::string listKey = GetListKey(view, row);
  const std::string headerSubject = GetHeaderSubject(view);
  const std::vector<std::string> labels = SplitFolderPath(folder);

  BookmarkEditorModel model;
  // The path's first label picks the folder the editor starts on. A path with no labels passes an
  // empty name.
  model.Tag = PreselectedFolder(store_, labels.empty() ? std::string() : labels[0]);
  model.slots = store_;
  if (RunEditor(model) != kIdOk) return;

  // On OK the editor has put the chosen folder's slot in model.Tag, with -1 meaning the root.
  const InsertionPoint at = FindInsertionPoint(store_, model.Tag);
  // The store may still have free slots but none usable at the chosen place. The same full-store
  // message is shown.
  if (InsertionTooFar(at)) {
    ShowErrorMessage(prompts, IDS_BOOKMARKS_FULL);
    return;
  }

  // The list key is split at its first '@': the text before it is the date, and the text after it
  // is read as a decimal size. For example, key "X@1234" gives date "X" and size 1234, while a key
  // without '@' gives the whole key and size 0.
  const size_t sep = listKey.find('@');
  const std::string dateText = listKey.substr(0, sep);
  const int32_t size = sep == std::string::npos ? 0 : DecimalOrZero(std::string_view(listKey).substr(sep + 1));
  // The callback lets the path lookup send the host the rebuild-index command through the port.
  const std::string indexPath =
      IndexPathOf(shownFolder, [this] { port_.SendHostCommand(kHostCmdRebuildIndex); });
  const TBeckyIdxFormat target =
      FindMailInIndex({tools_.zone, tools_.listDates}, indexPath, dateText, size, headerSubject);
  if (target.Offset == kIndexUnusable) {
    // The path looked for is named also when there is no such file (the usual reason).
    const std::string shown = indexPath.empty() ? MailboxPathOf(tools_.registry, folder, "idx", {}) : indexPath;
    prompts.ShowMessageBox(prompts.Text(IDS_INDEX_NOT_FOUND) + "\n" + shown, prompts.Text(IDS_ERROR_CAPTION),
                           kHelpIndexNotFound, kMbIconError);
    // Both lookup failures clear the thread mark before returning.
    port_.ClearThreadMark();
    return;
  }
  if (target.Offset == kMailNotFound) {
    ShowErrorMessage(prompts, IDS_MAIL_NOT_IN_INDEX, kHelpMailNotInIndex);
    port_.ClearThreadMark();
    return;
  }
  port_.AddLogLine(std::to_string(at.slot));
  // The date is built from the index entry's stamp and size. JumpToBookmark and FindMovedMail
  // later split it apart with SplitBookmarkDate. The folder stored is the one without unread
  // counts.
  InsertBookmark(store_, at, {folder, subject, BookmarkDate(target.DateStamp, target.Size), target.Text1, at.level});
}

// The second lookup runs only when stripping the counts changed the path, because otherwise it
// would repeat the first lookup exactly.
std::string Bookmarks::IndexPathOf(const std::string& folderPath, const std::function<void()>& rebuildIndex) {
  const std::string shown = MailboxFilePath(tools_.registry, folderPath, "idx", rebuildIndex);
  if (!shown.empty()) return shown;
  const std::string own = FolderPathWithoutCounts(folderPath);
  return own == folderPath ? std::string() : MailboxFilePath(tools_.registry, own, "idx", rebuildIndex);
}

void Bookmarks::EditBookmarks() {
  BookmarkEditorModel model;
  model.Tag = -2;
  model.slots = store_;
  if (RunEditor(model) != kIdOk) return;
  // Changes that the Jump command made to the editor's copy reach the store only through this
  // assignment on OK. A cancel leaves the store untouched.
  store_ = model.result;
  port_.BookmarksChanged();
}

void Bookmarks::MenuClick(int tag) {
  // Tags outside the slot range are ignored. Empty slots, folders and placeholders are never
  // jumped to.
  if (tag < 0 || tag >= kBookmarkSlots) return;
  BookmarkEntry& b = store_[static_cast<size_t>(tag)];
  if (!SlotInUse(b) || IsBookmarkFolder(b) || IsPlaceholder(b)) return;
  JumpToBookmark(b);
}

void Bookmarks::OfferSubject(const BookmarkEntry& b) {
  Prompts& prompts = tools_.prompts;
  const int answer = prompts.ShowMessageBox(prompts.Text(IDS_BOOKMARK_NOT_FOUND), prompts.Text(IDS_CONFIRM_CAPTION2),
                                            kHelpBookmarkNotFound, kMbYesNo | kMbIconQuestion);
  // Only a yes answer puts the subject on the clipboard.
  if (answer == kIdYes) port_.CopyToClipboard(b.Subject);
}

bool Bookmarks::JumpToBookmark(BookmarkEntry& b) {
  // An unresolved bookmark goes straight to the subject offer, without asking the host.
  if (IsUnresolved(b)) {
    OfferSubject(b);
    return false;
  }
  const BookmarkDateParts date = SplitBookmarkDate(b.Date);
  std::string key = date.rest;
  // The key takes the form of the host's list: the index time converted to local time and
  // formatted as the list formats dates, followed by the stored rest. With zero seconds, or a
  // failed conversion, the key is the rest alone.
  if (date.seconds != 0) {
    if (const std::optional<DateTime> local = IndexTimeToLocal(tools_.zone, date.seconds))
      key = tools_.listDates.FormatListDate(*local) + date.rest;
  }
  const MailRef m{b.Folder, -1, key, b.Subject};
  std::string movedTo;
  // The navigator may call this for a second place to look. It records the folder it returns in
  // movedTo, so the code below can tell whether the mail was found elsewhere.
  const Navigator::Visit visit = tools_.navigator.VisitMail(m, [&]() -> std::optional<MailRef> {
    const std::optional<std::string> folder = FindMovedMail(b);
    if (!folder) return std::nullopt;
    movedTo = *folder;
    return MailRef{*folder, -1, key, b.Subject};
  });
  if (visit == Navigator::Visit::kRefused) return false;  // the host could not be asked: nothing is known
  // The bookmark is made unresolved by emptying its Date, and the menu is rebuilt.
  if (visit == Navigator::Visit::kNotFound) {
    OfferSubject(b);
    b.Date.clear();
    port_.BookmarksChanged();
    return false;
  }
  // movedTo is set only when the callback found another folder, and the bookmark then moves to it.
  if (!movedTo.empty()) {
    port_.AddLogLine("bookmark moved to " + movedTo);
    b.Folder = movedTo;
    port_.BookmarksChanged();
  }
  return true;
}

std::optional<std::string> Bookmarks::FindMovedMail(const BookmarkEntry& b) {
  HostView& view = tools_.view;
  const std::vector<std::string> labels = SplitFolderPath(b.Folder);
  const BookmarkDateParts date = SplitBookmarkDate(b.Date);
  // The size is read from the rest after its first character.
  const int32_t size = date.rest.empty() ? 0 : DecimalOrZero(std::string_view(date.rest).substr(1));
  if (labels.empty() || date.seconds == 0) return std::nullopt;
  // The account's root is found by comparing the first label with each top-level item. The walk is
  // bounded in case the host's tree never ends.
  TreeItem root = view.TreeGetNextItem(TreeRelation::Root, 0);
  for (int n = 0; root != 0 && !SameFolderLabel(GetTreeItemText(view, root), labels[0]) && n < kMostFoldersWalked; ++n)
    root = view.TreeGetNextItem(TreeRelation::Next, root);
  if (root == 0) return std::nullopt;

  std::optional<std::string> found;
  int matches = 0;
  // Counts index entries with the same seconds and size whose subject begins the bookmark's
  // subject. The count runs across all folders, and the result turns false from the second match
  // on.
  const auto holdsTheMail = [&](const TBeckyIdxFormat& e) {
    if (static_cast<uint32_t>(e.DateStamp) == date.seconds && e.Size == size && BeginsWith(b.Subject, e.Subject))
      ++matches;
    return matches < 2;
  };
  // The account's folders in tree order, its own item left out.
  std::vector<TreeItem> stack;
  for (TreeItem c = view.TreeGetNextItem(TreeRelation::Child, root); c != 0 && stack.size() < kMostFoldersWalked;
       c = view.TreeGetNextItem(TreeRelation::Next, c))
    stack.push_back(c);
  // Reversed so that pop_back yields the first child first.
  std::reverse(stack.begin(), stack.end());
  // A preorder depth-first walk on an explicit stack. Children are pushed in reverse so they are
  // visited in tree order. The walk stops after kMostFoldersWalked folders or at a second match.
  for (int walked = 0; !stack.empty() && walked < kMostFoldersWalked && matches < 2; ++walked) {
    const TreeItem item = stack.back();
    stack.pop_back();
    std::vector<TreeItem> children;
    for (TreeItem c = view.TreeGetNextItem(TreeRelation::Child, item); c != 0 && children.size() < kMostFoldersWalked;
         c = view.TreeGetNextItem(TreeRelation::Next, c))
      children.push_back(c);
    stack.insert(stack.end(), children.rbegin(), children.rend());
    const std::string path = GetFolderPath(view, item);
    // Children are pushed before this skip, so the subfolders of the bookmark's own folder are
    // still searched.
    if (path.empty() || SameFolderPath(path, b.Folder)) continue;
    const int before = matches;
    // An empty callback is passed, so no index rebuild is requested during the walk.
    ForEachIndexEntry(tools_.zone, IndexPathOf(path, {}), holdsTheMail);
    if (matches > before) found = FolderPathWithoutCounts(path);
  }
  // Exactly one match is required across every folder walked. For example, one match in folder A
  // and one in folder B give 2, and nothing is returned.
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace retracer
