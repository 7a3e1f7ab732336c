// Reading which folder and mail the host shows, from its tree, list and header labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/mail_ref.h"
#include "host/host_view.h"

namespace retracer {

// The bytes asked for a list sub-item text. The readers that make a history entry and the search that
// finds its row again ask for the same, and cut the same way, so that a text the list cuts compares equal.
inline constexpr int kListTextBytes = 256;

// The selected tree item; 0 when the tree is not a window or nothing is selected.
TreeItem GetSelectedFolderItem(HostView& view);
// The focused row; -1 when there is none or the control answers a row it does not have; 0 when the list
// is not a window.
int GetFocusedMailIndex(HostView& view);
std::string GetTreeItemText(HostView& view, TreeItem item);
// "\root\child\...\folder" of the item's labels; empty when the tree is not a window or the item is 0.
std::string GetFolderPath(HostView& view, TreeItem item);
std::string GetFirstRootText(HostView& view);
// A list sub-item text: at most kListTextBytes - 1 bytes, a double-byte character cut by the buffer left out.
std::string GetListColumn(HostView& view, int row, int subItem);
// A subject cut as GetListColumn cuts it.
std::string ListCut(std::string_view text);
std::string GetSubjectColumn(HostView& view, int row);
// Date column + "@" + size column.
std::string GetListKey(HostView& view, int row);
// The row's item data; -1 when the list is not a window.
int32_t GetItemParam(HostView& view, int row);
// The sent date and the subject shown in the header pane, or empty.
std::string GetHeaderDate(HostView& view);
std::string GetHeaderSubject(HostView& view);
MailRef ReadCurrentMail(HostView& view, TreeItem item, int row);

// The labels of a folder path from the root down (split at backslashes that are characters of their own,
// not the second byte of a double-byte character).
std::vector<std::string> SplitFolderPath(std::string_view path);
// Tree labels of the same folder: equal, or equal but for an unread count "(n)" at the end, which the host
// changes as mails are read.
bool SameFolderLabel(std::string_view a, std::string_view b);
bool SameFolderPath(std::string_view a, std::string_view b);
// The folder path with the unread count "(n)" of each label left out, as the folder's own name.
std::string FolderPathWithoutCounts(std::string_view path);

// The text after the first occurrence of either label, trimmed; empty when neither occurs.
std::string TextAfterLabel(std::string_view text, std::string_view japaneseLabel, std::string_view englishLabel);

}  // namespace retracer
