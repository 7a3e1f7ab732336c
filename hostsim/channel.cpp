// The stand-in's control channel: the message-only window and the requests it answers.
#include "hostsim/channel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "hostsim/app.h"
#include "hostsim/win_util.h"

namespace hostsim {

namespace {

// Set by CreateControlChannel; until then ChannelProc passes every message to the default
// procedure, so requests arriving before the App exists get no reply.
App* g_channelApp = nullptr;

// The requester passes its own window in wParam and the request text in a WM_COPYDATA tagged
// kChannelTag, and the reply comes back the same way to that window. The return value tells the
// requester what happened without reading the reply: 1 done, 2 understood but refused, 0 unknown
// or wrongly tagged.
LRESULT CALLBACK ChannelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_COPYDATA || !g_channelApp) return DefWindowProcA(hwnd, msg, wParam, lParam);
  const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // A block with another tag is ignored and gets no reply.
  if (!request || request->dwData != kChannelTag) return 0;
  // The text is built from exactly cbData bytes, so the sender need not end it with a null.
  const std::string text(static_cast<const char*>(request->lpData), request->cbData);
  bool ok = false;
  std::string reply;
  // An exception thrown while handling a request becomes the reply text, prefixed with "error: ",
  // instead of leaving the window procedure.
  try {
    reply = g_channelApp->HandleRequest(text, &ok);
  } catch (const std::exception& e) {
    reply = std::string("error: ") + e.what();
  }
  // Refusals whose reply does not begin with "unknown request" still count as understood. For
  // example, "sort 9 asc" replies "sort <0-4> asc|desc" and returns 2, while "frobnicate" replies
  // "unknown request: frobnicate" and returns 0.
  const bool understood = ok || reply.rfind("unknown request", 0) != 0;
  // The block points into reply's buffer, which stays valid because the send below finishes before
  // this function returns.
  COPYDATASTRUCT answer{kChannelTag, static_cast<DWORD>(reply.size()), reply.data()};
  DWORD_PTR ignored = 0;
  HWND requester = reinterpret_cast<HWND>(wParam);
  // The reply is only sent if the requester's window still exists. The 5-second timeout keeps a
  // hung requester from blocking this thread for good.
  if (IsWindow(requester))
    SendMessageTimeoutA(requester, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&answer),
                        SMTO_NORMAL, 5000, &ignored);
  return ok ? 1 : (understood ? 2 : 0);
}

// Four space-separated numbers in the order left, top, right, bottom.
std::string Rect(const RECT& r) {
  return Decimal(r.left) + " " + Decimal(r.top) + " " + Decimal(r.right) + " " + Decimal(r.bottom);
}

std::string Flag(bool b) { return b ? "1" : "0"; }

// A null handle gives an empty string, and longer texts are cut to 2047 characters.
std::string WindowTextOf(HWND hwnd) {
  char buffer[2048] = {};
  if (hwnd) GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

// The window is message-only (HWND_MESSAGE), so it is never shown and only receives what is sent
// to it directly. The App pointer is kept globally because ChannelProc has no other way to reach
// it.
HWND CreateControlChannel(App* app, HINSTANCE instance) {
  g_channelApp = app;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChannelProc;
  wc.hInstance = instance;
  wc.lpszClassName = kChannelClass;
  RegisterClassA(&wc);
  return CreateWindowExA(0, kChannelClass, kChannelClass, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

// The verb is the text up to the first space and rest is everything after it, so "window move 1 2
// 3 4" gives verb "window" and rest "move 1 2 3 4". ok starts true, and each refuse call clears it
// and returns the reason as the reply.
std::string App::HandleRequest(const std::string& request, bool* ok) {
  *ok = true;
  const size_t space = request.find(' ');
  const std::string verb = request.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : request.substr(space + 1);
  const auto refuse = [&](const std::string& why) {
    *ok = false;
    return why;
  };
  // Accepts only a whole base-10 number. "12" passes, "12x" and "" fail, and "-3" passes here, so
  // callers check the range themselves.
  const auto number = [](const std::string& s, long* out) {
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
  };

  if (verb == "state") return StateReply();
  if (verb == "rows") return RowsReply();
  // "tree" with arguments is not handled here; it falls through to the hardness verbs below.
  if (verb == "tree" && rest.empty()) return TreeReply();
  if (verb == "windows") return WindowsReply();
  if (verb == "memory") return MemoryReply();
  if (verb == "commands") {
    std::string out;
    for (const auto& [id, count] : commandCounts_) out += Decimal(id) + "\t" + Decimal(count) + "\n";
    return out;
  }
  if (verb == "commandlog") {
    std::string out;
    for (const CommandEvent& c : commandLog_) out += Decimal(c.id) + "\t" + c.via + "\t" + Flag(c.ctrl) + "\n";
    return out;
  }
  if (verb == "keys") {
    std::string out;
    for (const KeyEvent& k : keyLog_) {
      const char* kind = k.message == WM_KEYDOWN ? "down" : k.message == WM_KEYUP ? "up"
                         : k.message == WM_SYSKEYDOWN ? "sysdown" : "sysup";
      out += std::string(kind) + "\t" + Decimal(static_cast<long long>(k.vk)) + "\t" + k.target + "\n";
    }
    return out;
  }
  // Only the command and key logs and the timer tick count are reset; the counters of Preferences,
  // boxes, transfers and refused selections keep their values.
  if (verb == "clear") {
    commandCounts_.clear();
    commandLog_.clear();
    keyLog_.clear();
    timerTicks_ = 0;
    return "";
  }
  // Scrolls the item into view first, because the rectangle is only given for an item that is
  // shown. The TRUE wParam asks for the rectangle of the label text alone, which is then turned
  // into screen coordinates.
  if (verb == "treerect") {
    HTREEITEM item = FindItemByPath(rest);
    if (!item) return refuse("no tree item " + rest);
    TreeView_EnsureVisible(tree_, item);
    RECT r{};
    std::memcpy(&r, &item, sizeof item);  // the message takes the item in the rectangle's first bytes
    if (!SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return refuse("item not shown");
    return ScreenRect(tree_, r);
  }
  if (verb == "rowrect") {
    long row = -1;
    // Rows are counted from 0 up to the list's current item count minus one.
    if (!list_ || !number(rest, &row) || row < 0 || row >= ListView_GetItemCount(list_)) return refuse("no row " + rest);
    ListView_EnsureVisible(list_, row, FALSE);
    RECT r{};
    r.top = 1;  // sub-item 1: the subject
    // LVM_GETSUBITEMRECT takes the kind of rectangle in left, and LVIR_BOUNDS asks for the whole
    // cell.
    r.left = LVIR_BOUNDS;
    if (!SendMessageA(list_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r))) return refuse("row not shown");
    return ScreenRect(list_, r);
  }
  if (verb == "select") {
    HTREEITEM item = FindItemByPath(rest);
    if (!item) return refuse("no tree item " + rest);
    // Selects through the tree control's own message, as an outside program would, rather than
    // through SelectOwn.
    TreeView_SelectItem(tree_, item);
    return "";
  }
  if (verb == "focus") {
    long row = -1;
    if (!list_ || !number(rest, &row) || row < 0 || row >= ListView_GetItemCount(list_)) return refuse("no row " + rest);
    FocusRow(static_cast<int>(row));
    return "";
  }
  if (verb == "sort") {
    std::istringstream in(rest);
    long column = -1;
    std::string col, direction;
    in >> col >> direction;
    // Columns 0 to 4, where 0 means file order; for example "sort 2 desc" sorts on column 2,
    // descending.
    if (!number(col, &column) || column < 0 || column > 4 || (direction != "asc" && direction != "desc"))
      return refuse("sort <0-4> asc|desc");
    SortList(static_cast<int>(column), direction == "asc");
    return "";
  }
  if (verb == "delete") {
    long row = -1;
    if (!list_ || !number(rest, &row) || row < 0 || row >= ListView_GetItemCount(list_)) return refuse("no row " + rest);
    // The refusal carries the store's last error text.
    if (!DeleteRow(static_cast<int>(row))) return refuse("not deleted: " + store_->lastError());
    return "";
  }
  if (verb == "transfer") {
    std::istringstream in(rest);
    std::string what, ms;
    in >> what >> ms;
    long duration = 0;
    // "transfer start" with no time passes with duration 0; a negative time is refused.
    if (what == "start" && (ms.empty() || number(ms, &duration)) && duration >= 0) {
      StartTransfer(static_cast<UINT>(duration));
      return "";
    }
    if (what == "stop") {
      StopTransfer();
      return "";
    }
    return refuse("transfer start [ms] | transfer stop");
  }
  if (verb == "search") {
    if (rest == "close") {
      CloseSearch();
      return "";
    }
    if (rest.rfind("open", 0) == 0) {
      // Whatever follows "open " is used as the search text, so "search open hello" searches for
      // "hello" and a bare "search open" searches for an empty text.
      OpenSearch(rest.size() > 5 ? rest.substr(5) : std::string());
      return "";
    }
    return refuse("search open [text] | search close");
  }
  if (verb == "window") {
    if (rest == "minimize") ShowWindow(frame_, SW_MINIMIZE);
    else if (rest == "restore") ShowWindow(frame_, SW_RESTORE);
    else if (rest == "maximize") ShowWindow(frame_, SW_MAXIMIZE);
    else if (rest == "close") PostMessageA(frame_, WM_CLOSE, 0, 0);
    else if (rest.rfind("move ", 0) == 0) {
      std::istringstream in(rest.substr(5));
      int x, y, w, h;
      // All four integers must be present, or nothing is moved.
      if (!(in >> x >> y >> w >> h)) return refuse("window move <x> <y> <width> <height>");
      MoveWindow(frame_, x, y, w, h, TRUE);
    } else {
      return refuse("window minimize|restore|maximize|close|move");
    }
    return "";
  }
  if (verb == "gate") {
    if (!toolbar2_) return refuse("no toolbars");
    if (rest != "show" && rest != "hide") return refuse("gate show|hide");
    ShowWindow(toolbar2_, rest == "show" ? SW_SHOW : SW_HIDE);
    // Lays the frame out again so the other windows take up or give back the space of the second
    // toolbar.
    LayoutFrame();
    return "";
  }
  if (verb == "add") {
    Control c;
    if (!ParseControl(rest, &c)) return refuse("add tree|list|toolbar|mailinfo|mdi|labels|subjectlabel");
    if (!AddControl(c)) return refuse(rest + " is already there");
    return "";
  }
  if (verb == "check") {
    if (rest != "every" && rest != "never") return refuse("check every|never");
    // This choice decides whether the mail-check timer posts kCmdCheckMail.
    checkEvery_ = rest == "every";
    return "";
  }
  for (const char* v :
       {"stall", "tree", "fill", "itemdata", "rename", "box", "extra", "headerrect", "preferences", "mailbox"})
    if (verb == v) return HardnessRequest(verb, rest, ok);
  *ok = false;
  return "unknown request: " + verb;
}

// first and second are the first two whitespace-separated words of rest. Unlike the number check
// in HandleRequest, this one also refuses negative values.
std::string App::HardnessRequest(const std::string& verb, const std::string& rest, bool* ok) {
  const auto refuse = [&](const std::string& why) {
    *ok = false;
    return why;
  };
  const auto number = [](const std::string& s, long* out) {
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && *out >= 0;
  };
  std::istringstream words(rest);
  std::string first, second;
  words >> first >> second;
  long ms = 0;
  if (verb == "preferences") {
    if (first != "slow" || !number(second, &ms)) return refuse("preferences slow <ms>");
    preferencesDelayMs_ = static_cast<UINT>(ms);
    return "";
  }
  if (verb == "stall") {
    if (!number(rest, &ms)) return refuse("stall <ms>");
    // The stall is posted, so the reply is sent first and the frame's thread then does nothing for
    // wParam milliseconds.
    PostMessageA(frame_, kMsgStall, static_cast<WPARAM>(ms), 0);
    return "";
  }
  if (verb == "tree") {
    if (!tree_) return refuse("no tree");
    if (first == "busy" && number(second, &ms)) {
      treeBusyMs_ = static_cast<DWORD>(ms);
      return "";
    }
    if (first == "refuse" && number(second, &ms)) {
      // Selections are refused until the tick count passes now plus ms; the DWORD addition wraps
      // like GetTickCount itself.
      refuseUntil_ = GetTickCount() + static_cast<DWORD>(ms);
      return "";
    }
    if (first == "rebuild" && second.empty()) {
      RebuildTreeKeepingSelection();
      return "";
    }
    if (first == "counts" && (second == "on" || second == "off")) {
      labelCounts_ = second == "on";
      UpdateLabels();
      return "";
    }
    return refuse("tree busy <ms> | tree refuse <ms> | tree rebuild | tree counts on|off");
  }
  // "mailbox" with any first word other than "hold" reaches the final refusal "unknown request:
  // mailbox", which ChannelProc then counts as not understood.
  if (verb == "mailbox" && first == "hold") {
    if (second == "off") mailboxHold_ = MailboxHold::Off;
    else if (second == "share") mailboxHold_ = MailboxHold::Share;
    else if (second == "lock") mailboxHold_ = MailboxHold::Lock;
    else return refuse("mailbox hold off|share|lock");
    // Applies the new mode at once to the folder now listed.
    HoldListedMailbox();
    return "";
  }
  if (verb == "fill") {
    if (first == "now" && second.empty()) {
      fillPosted_ = false;
      return "";
    }
    if (first != "posted" || (!second.empty() && !number(second, &ms))) return refuse("fill now|posted [ms]");
    fillPosted_ = true;
    // "fill posted" with no time uses 100 ms; "fill posted 0" means the fill comes from a message
    // posted at once.
    fillDelayMs_ = second.empty() ? 100 : static_cast<UINT>(ms);
    return "";
  }
  if (verb == "itemdata") {
    if (rest != "mailbox" && rest != "rows") return refuse("itemdata mailbox|rows");
    itemDataMode_ = rest == "rows" ? ItemData::Rows : ItemData::Mailbox;
    // The list is refilled so that rows carry item data of the new kind right away.
    FillList();
    return "";
  }
  if (verb == "rename") {
    const size_t tab = rest.find('\t');
    if (tab == std::string::npos) return refuse("rename <path><tab><label>");
    HTREEITEM item = FindItemByPath(rest.substr(0, tab));
    const Node* node = NodeOf(item);
    if (!node || !node->folder) return refuse("no folder " + rest.substr(0, tab));
    // Changes the folder's own label; UpdateLabels then rewrites the tree items to match.
    node->folder->label = rest.substr(tab + 1);
    UpdateLabels();
    return "";
  }
  if (verb == "box") {
    if (first == "close") return CloseOwnMessageBox() ? "" : refuse("no message box");
    if (first != "show") return refuse("box show [ms] [text] | box close");
    // For "show 500 Busy now", text is first "500 Busy now", and because second is "500" the
    // number and its space are cut off, leaving "Busy now". For "show Busy", text stays "Busy" and
    // ms is 0.
    std::string text = rest.size() > 5 ? rest.substr(5) : std::string();
    if (number(second, &ms)) {
      text = text.size() > second.size() ? text.substr(second.size() + 1) : std::string();
    } else {
      ms = 0;
    }
    boxText_ = text.empty() ? "The mailbox is being compacted." : text;
    // The box is shown from the frame's timer, so this request is answered before the box's own
    // loop starts. A delay of 0 is raised to 1 ms.
    SetTimer(frame_, kTimerBox, static_cast<UINT>(std::max(1L, ms)), nullptr);
    return "";
  }
  if (verb == "extra") {
    if (rest != "on" && rest != "off") return refuse("extra on|off");
    ShowExtraControls(rest == "on");
    return "";
  }
  if (verb == "headerrect") {
    long column = -1;
    // Column rectangles come from the list's header control, in header coordinates, before they
    // are turned into screen coordinates.
    HWND header = list_ ? ListView_GetHeader(list_) : nullptr;
    if (!header || !number(rest, &column)) return refuse("headerrect <column>");
    RECT r{};
    if (!SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
      return refuse("no column " + rest);
    return ScreenRect(header, r);
  }
  return refuse("unknown request: " + verb);
}

std::string App::ScreenRect(HWND hwnd, RECT r) const {
  // The two corners of the rectangle are mapped as two points from the window's client coordinates
  // to the screen.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return Rect(r);
}

// One key=value line per field, in a fixed order; empty values are kept as "key=".
std::string App::StateReply() {
  std::string out;
  const auto put = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
  HTREEITEM selected = tree_ ? TreeView_GetSelection(tree_) : nullptr;
  put("folder", selected ? PathOfItem(selected) : std::string());
  put("folder_shown", selected ? ShownPathOfItem(selected) : std::string());
  put("list_folder", PathOfFolder(listFolder_));
  put("focused", Decimal(FocusedRow()));
  put("rows", Decimal(list_ ? ListView_GetItemCount(list_) : 0));
  put("date_label", WindowTextOf(dateLabel_));
  put("subject_label", WindowTextOf(subjectLabel_));
  put("from_label", WindowTextOf(fromLabel_));
  put("check", checkEvery_ ? "every" : "never");
  put("transfer", Flag(sink_ != nullptr));
  put("transfers", Decimal(transfers_));
  put("search", Flag(search_ != nullptr));
  put("preferences", Flag(preferences_ != nullptr));
  put("preferences_opened", Decimal(preferencesOpened_));
  put("preferences_accepted", Decimal(preferencesAccepted_));
  put("ticks", Decimal(timerTicks_));
  put("open_mailbox", openAccount_ ? openAccount_->label : std::string());
  // Uses the path of the tree's first top-level item with its first character removed.
  put("first_root", tree_ && TreeView_GetRoot(tree_) ? PathOfItem(TreeView_GetRoot(tree_)).substr(1) : std::string());
  put("mdi_enabled", Flag(mdiChild_ && IsWindowEnabled(mdiChild_)));
  put("main_visible", Flag(IsWindowVisible(frame_)));
  put("main_iconic", Flag(IsIconic(frame_)));
  RECT r{};
  GetWindowRect(frame_, &r);
  put("main_rect", Rect(r));
  put("gate_visible", Flag(toolbar2_ && IsWindowVisible(toolbar2_)));
  put("code_page", Decimal(codePage_));
  put("japanese", Flag(texts_.japanese));
  put("sort", Decimal(sortColumn_) + (sortAscending_ ? " asc" : " desc"));
  put("last_error", store_ ? store_->lastError() : std::string());
  put("modal", Flag(boxShown_ || preferences_ != nullptr));
  put("boxes", Decimal(boxesShown_));
  put("refused", Decimal(selectionsRefused_));
  put("fill", fillPosted_ ? "posted " + Decimal(fillDelayMs_) : "now");
  put("mailbox_hold", mailboxHold_ == MailboxHold::Share ? "share" : mailboxHold_ == MailboxHold::Lock ? "lock" : "off");
  put("itemdata", itemDataMode_ == ItemData::Rows ? "rows" : "mailbox");
  put("menu", Flag(inMenuLoop_));
  put("menu_loops", Decimal(menuLoops_));
  put("stray_requests", Decimal(strayRequests_));
  return out;
}

// Each row gives, separated by tabs: row number, item data, subject, list date, size, sender and
// flags. The flags are r for read, s for selected and f for focused; the mail fields are empty
// when the item data map to no mail.
std::string App::RowsReply() {
  std::string out;
  if (!list_) return out;
  const int n = ListView_GetItemCount(list_);
  for (int row = 0; row < n; ++row) {
    LVITEMA item{};
    item.mask = LVIF_PARAM | LVIF_STATE;
    item.iItem = row;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The result is not checked; item was zeroed beforehand, so a failed read gives item data 0
    // and no state flags.
    SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const Mail* m = MailOfItemData(item.lParam);
    std::string flags;
    if (m && m->read) flags += 'r';
    if (item.state & LVIS_SELECTED) flags += 's';
    if (item.state & LVIS_FOCUSED) flags += 'f';
    out += Decimal(row) + "\t" + Decimal(item.lParam) + "\t" + (m ? m->subject : "") + "\t" + (m ? m->listDate : "") +
           "\t" + (m ? Decimal(m->size) : "") + "\t" + (m ? m->from : "") + "\t" + flags + "\n";
  }
  return out;
}

// Lists the tree depth first, each item before its children, one path per line, with a tab and "s"
// after the selected item.
std::string App::TreeReply() {
  std::string out;
  if (!tree_) return out;
  HTREEITEM selected = TreeView_GetSelection(tree_);
  // Held in a std::function so that the lambda can call itself for each item's children.
  const std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
    for (; item; item = TreeView_GetNextSibling(tree_, item)) {
      out += PathOfItem(item) + (item == selected ? "\ts" : "") + "\n";
      walk(TreeView_GetChild(tree_, item));
    }
  };
  walk(TreeView_GetRoot(tree_));
  return out;
}

std::string App::WindowsReply() {
  std::string out;
  const std::pair<const char*, HWND> roles[] = {
      {"main", frame_},         {"toolbar1", toolbar1_},       {"toolbar2", toolbar2_}, {"mdiclient", mdiClient_},
      {"mdi", mdiChild_},       {"tree", tree_},               {"list", list_},         {"date_label", dateLabel_},
      {"subject_label", subjectLabel_}, {"from_label", fromLabel_}, {"mailinfo", infoButton_}, {"body", body_},
      {"search", search_},      {"sink", sink_},               {"preferences", preferences_},
      {"extra_label", extraLabel_}, {"extra_list", extraList_}};
  for (const auto& [name, h] : roles)
    out += std::string(name) + "=" + Decimal(static_cast<long long>(reinterpret_cast<uintptr_t>(h))) + "\n";
  return out;
}

std::string App::MemoryReply() {
  // Committed private memory, region by region: remote buffers that a reader forgets to free show here.
  unsigned long long bytes = 0, regions = 0;
  MEMORY_BASIC_INFORMATION info;
  // Walks the address space from address zero, each step starting where the last region ended,
  // until VirtualQuery fails past the top of user space.
  for (const char* p = nullptr; VirtualQuery(p, &info, sizeof info) == sizeof info;
       p = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
      bytes += info.RegionSize;
      ++regions;
    }
    // A zero-sized region would never move the address forward, so the walk stops there.
    if (info.RegionSize == 0) break;
  }
  return "private_bytes=" + Decimal(static_cast<long long>(bytes)) +
         "\nprivate_regions=" + Decimal(static_cast<long long>(regions)) + "\n";
}

}  // namespace hostsim
