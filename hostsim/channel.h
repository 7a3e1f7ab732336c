// The stand-in's control channel: how a test asks the stand-in for its state and has it act, without going
// through the program under test.
//
// Transport. The stand-in owns a message-only window (parent HWND_MESSAGE) of class "HostSimControl" on its
// user-interface thread (Wine may make it a hidden top-level window instead; look in both places). A request is WM_COPYDATA sent to it: wParam the requester's window, dwData
// kChannelTag, the data the request text (no terminating zero needed). The stand-in handles it on its own
// thread, in order with its other messages, then sends the reply text back to the requester's window as
// WM_COPYDATA with the same tag before it returns. The result of the request's SendMessage is 1 when the
// request was carried out, 2 when it was refused (the reply then says why), 0 when it was not understood.
// The texts are bytes of the host's code page (CP932 in a Japanese stand-in); replies use "\n" line ends.
//
// Requests (words separated by one blank; a last <path> or <text> argument may contain blanks):
//   state                    key=value lines: folder (the selected tree item as "\label\label..."),
//                            focused (row, -1 none), rows, date_label, subject_label, from_label,
//                            check (every|never), transfer (0|1), transfers (started so far), search (0|1),
//                            preferences (0|1 open), preferences_opened, preferences_accepted, ticks (of the
//                            mail-check timer), open_mailbox, first_root, mdi_enabled, main_visible,
//                            main_iconic, main_rect (left top right bottom), gate_visible, code_page,
//                            japanese, sort (column asc|desc), last_error, menu (1 while the menu bar's
//                            modal loop runs: a lone Alt, F10 or a click on the bar), menu_loops (entered so far),
//                            stray_requests (requests of another program to the tree or list that named memory
//                            of this process that was gone: a real host would crash; these are refused)
//   rows                     one line per list row: index, item data, subject, date, size, from, flags
//                            (r read, s selected, f focused), separated by tabs
//   tree                     one line per tree item in tree order: its path, then a tab and "s" when selected
//   commands                 one line per command id received by the main window: id, tab, count
//   commandlog               the commands in order: id, via (sent = from another thread, posted = taken from
//                            the main loop's queue, local = anything else), ctrl (1 when Ctrl was held)
//   keys                     key messages taken from the queue, in order: down|up|sysdown|sysup, virtual key,
//                            window (main, tree, list, body, toolbar, search, preferences, other)
//   clear                    forgets command counts, the command and key logs and the timer ticks
//   windows                  role=handle lines (decimal) of the main window and its controls
//   memory                   private_bytes and private_regions committed in the stand-in's address space
//   treerect <path>          screen rectangle "left top right bottom" of a tree item's label (scrolled into
//                            view first)
//   rowrect <row>            screen rectangle of a list row's subject cell (scrolled into view first)
//   select <path>            selects a tree item (as a program would, not a click)
//   focus <row>              selects and focuses a list row
//   sort <column> asc|desc   sorts the list by a column (0 file order, 1 subject, 2 from, 3 date, 4 size)
//   delete <row>             moves the row's mail to its account's Trash (removes it from the Trash itself)
//   transfer start [ms]      starts a simulated transfer (its "Socket Notification Sink" window), for ms
//                            milliseconds or until stopped
//   transfer stop
//   search open [text]       opens the search window (titled "Search Result" / its Japanese title) listing
//                            the shown folder's mails whose subject contains text
//   search close
//   window minimize|restore|maximize|close
//   window move <x> <y> <width> <height>
//   gate show|hide           shows or hides the second (last) toolbar
//   add <control>            adds a control left out with /missing: tree, list, toolbar, mailinfo, mdi (enables
//                            the MDI child), labels, subjectlabel
//   check every|never        sets the mail-check choice without the dialog
//
// Requests that make the stand-in as hard to drive as a real host (all off at start):
//   stall <ms>               the user-interface thread does nothing for ms milliseconds, from a message it
//                            posts itself (the request returns at once)
//   tree busy <ms>           after each change of the selected tree item the tree refuses selections
//                            (TVN_SELCHANGING answered TRUE, so TVM_SELECTITEM fails) for ms; 0: never
//   tree refuse <ms>         the tree refuses selections for the next ms
//   tree rebuild             the tree is built again (every item a new handle), the selection kept, the list
//                            left as it is
//   tree counts on|off       folder labels show their unread mails, "InBox (3)"
//   rename <path>\t<label>   a folder is given another label
//   fill now|posted [ms]     the list is filled inside the selection change, or ms milliseconds after it
//                            (default 100; 0: from a message posted then); until then it keeps the previous
//                            folder's rows, and their focus
//   mailbox hold off|share|lock  the listed folder's mailbox is held open while it is shown: share lets
//                            others rename it, lock does not (the host lets go of it for its own rewrites)
//   itemdata mailbox|rows    item data numbered per opened mailbox and kept through sorts, or the row numbers of
//                            each fill and each sort (given again to other mails all the time)
//   box show [ms] [text]     the stand-in's own message box, owned by the main window, after ms milliseconds
//   box close                presses its OK button
//   extra on|off             an attachment strip (a "Static" and a two-column "SysListView32") first in the
//                            window order, before the header labels and the mail list
//   preferences slow <ms>    the Preferences dialog opens ms after its command, and its mail-check page makes
//                            its controls ms after it is first shown
//   headerrect <column>      screen rectangle of a list column's header (a click on it sorts by that column)
// The paths in requests and replies are made of the folders' own labels; state's folder_shown gives the
// labels as the tree shows them. More state keys: list_folder (the folder whose mails the list shows), modal
// (1 while a message box or dialog of the stand-in is up), boxes (message boxes shown), refused (selections
// refused), fill, itemdata. The windows request also names extra_label and extra_list.
#pragma once

#include <windows.h>

namespace hostsim {

class App;

inline constexpr ULONG_PTR kChannelTag = 0x31534D48;  // "HMS1"
inline constexpr char kChannelClass[] = "HostSimControl";

// Creates the channel's window for `app`; null when it cannot be made.
HWND CreateControlChannel(App* app, HINSTANCE instance);

}  // namespace hostsim
