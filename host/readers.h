// Reading which folder and mail the host shows, from its tree, list and header labels.
#pragma once

#include <string>
#include <string_view>

#include "core/mail_ref.h"
#include "host/host_view.h"

namespace retracer {

// The selected tree item; 0 when the tree is not a window or nothing is selected.
TreeItem GetSelectedFolderItem(HostView& view);
// The focused row; -1 when there is none or the control answers a row it does not have; 0 when the list
// is not a window.
int GetFocusedMailIndex(HostView& view);
std::string GetTreeItemText(HostView& view, TreeItem item);
// "\root\child\...\folder" of the item's labels; empty when the tree is not a window or the item is 0.
std::string GetFolderPath(HostView& view, TreeItem item);
std::string GetFirstRootText(HostView& view);
std::string GetSubjectColumn(HostView& view, int row);
// Date column + "@" + size column.
std::string GetListKey(HostView& view, int row);
// The row's item data; -1 when the list is not a window.
int32_t GetItemParam(HostView& view, int row);
// The sent date and the subject shown in the header pane, or empty.
std::string GetHeaderDate(HostView& view);
std::string GetHeaderSubject(HostView& view);
MailRef ReadCurrentMail(HostView& view, TreeItem item, int row);

// The text after the first occurrence of either label, trimmed; empty when neither occurs.
std::string TextAfterLabel(std::string_view text, std::string_view japaneseLabel, std::string_view englishLabel);

}  // namespace retracer
