// The stand-in host's windows and behaviour: the main frame with its two toolbars, the MDI child that holds
// the folder tree, the mail list, the header pane and the message text, its menu commands and mail-check
// timer, the Preferences dialog, the search window and the transfer's socket sink window. On request it is as
// hard to drive as a real host: a stalled or refusing user-interface thread, a list filled after the selection
// change, recycled item data, changing tree labels, its own message boxes, extra controls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/store.h"
#include "hostsim/texts.h"
#include "hostsim/win_util.h"

namespace hostsim {

// Menu command identifiers of the main window.
enum : int {
  kCmdUnreadJump = 128,
  kCmdReorganise = 32853,
  kCmdPreEdit = 32859,
  kCmdRebuildIndex = 32884,
  kCmdPreferences = 42774,
  kCmdCheckMail = 40001,  // posted by the mail-check timer while the choice is Every
  kCmdExit = 40002,
  kCmdSearch = 40003,
  kCmdWrite = 40004,
  kCmdSend = 40005,
};

// A private message of the main frame: wParam milliseconds in which its thread does nothing.
constexpr UINT kMsgStall = WM_APP + 4;
// The timer that shows the stand-in's own message box.
constexpr UINT_PTR kTimerBox = 3;

// The controls that can be left out at start and added later through the control channel.
enum class Control { None, Tree, List, Toolbars, MailInfo, Mdi, Labels, SubjectLabel };
bool ParseControl(const std::string& name, Control* out);

struct Options {
  std::string dataDir;
  bool japanese = false;
  Control missing = Control::None;
  UINT checkIntervalMs = 1000;
  int x = 40, y = 40, width = 1000, height = 700;
};

class App {
 public:
  App(Options options, Texts texts);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Reads the data folder, writes the registry and the indexes, creates the windows and shows the first
  // folder; false with `error` set when that fails.
  bool Start(std::string* error);
  int Run();
  // A request of another program named memory of ours that is gone; it was refused.
  void NoteStrayRequest() { ++strayRequests_; }

  // What the control channel reads and does (channel.cpp).
  std::string HandleRequest(const std::string& request, bool* ok);

  // How the item data of the list rows are given: numbered per opened mailbox and kept with their mail
  // through sorts (the usual), or the row numbers of each fill and sort (recycled all the time).
  enum class ItemData { Mailbox, Rows };

  // Window procedures (public for the classes' registration).
  LRESULT FrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT ChildMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT SearchMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR PreferencesMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  struct Node {
    Account* account = nullptr;
    Folder* folder = nullptr;  // null for a top-level item
    HTREEITEM item = nullptr;
  };
  struct CommandEvent {
    int id;
    const char* via;  // "sent" (from another thread), "posted" (from this thread's queue) or "local"
    bool ctrl;
  };
  struct KeyEvent {
    UINT message;
    WPARAM vk;
    std::string target;
  };

  // Windows.
  bool CreateFrame();
  void CreateToolbars();
  void CreateMdiChild();
  void CreateChildControls(HWND child);
  bool AddControl(Control c);
  void LayoutFrame();
  void LayoutChild();
  HWND MakeStatic(const std::string& text, int id);
  void ShowExtraControls(bool show);

  // Folders and mails.
  void BuildTree();
  HTREEITEM InsertTreeNode(HTREEITEM parent, const std::string& label, Account* account, Folder* folder);
  void InsertFolders(HTREEITEM parent, Account* account, std::vector<std::unique_ptr<Folder>>& folders);
  void OnTreeSelection(HTREEITEM item);
  bool RefusesSelection();
  // A selection the stand-in makes itself (never refused, as the host's own code is not).
  void SelectOwn(HTREEITEM item);
  void RebuildTreeKeepingSelection();
  std::string ShownLabel(const Folder& folder) const;
  void UpdateLabels();
  const Node* NodeOf(HTREEITEM item) const;
  std::string BaseLabel(HTREEITEM item) const;
  void OpenMailbox(Account* account);
  Folder* FirstFolder(Account* account);
  HTREEITEM FindItemOfFolder(const Folder* folder) const;
  HTREEITEM FindItemByPath(const std::string& path) const;
  std::string PathOfItem(HTREEITEM item) const;       // the folders' own labels
  std::string ShownPathOfItem(HTREEITEM item) const;  // the labels as the tree shows them
  std::string PathOfFolder(const Folder* folder) const;
  void FillList();
  void RenumberRows();
  std::vector<size_t> DisplayOrder() const;
  void SortList(int column, bool ascending);
  Mail* MailOfRow(int row);
  Mail* MailOfItemData(LPARAM data);
  int FocusedRow() const;
  void FocusRow(int row);
  void ShowMail(int row);
  void ClearHeader();
  void OnListNotify(NMHDR* header, LRESULT* result);
  void RecordCommand(int id, bool posted);
  void OnCommand(int id);
  void UnreadJump();
  void RebuildShown();
  void ReorganiseShown();
  bool DeleteRow(int row);

  // Other windows.
  void OpenPreferences();
  void ShowPreferencesPage(int page);
  void MakePreferencesPage(int page);
  void ShowOwnMessageBox();
  bool CloseOwnMessageBox();
  void StartTransfer(UINT durationMs);
  void StopTransfer();
  void OpenSearch(const std::string& text);
  void CloseSearch();
  void RecordKey(const MSG& msg);
  std::string RoleOf(HWND hwnd) const;

  // Channel helpers.
  std::string StateReply();
  std::string RowsReply();
  std::string TreeReply();
  std::string WindowsReply();
  std::string MemoryReply();
  std::string ScreenRect(HWND hwnd, RECT r) const;
  std::string HardnessRequest(const std::string& verb, const std::string& rest, bool* ok);

  Options options_;
  Texts texts_;
  UINT codePage_;
  std::unique_ptr<Store> store_;
  HINSTANCE instance_;
  HFONT font_ = nullptr;
  HMENU menu_ = nullptr;

  HWND frame_ = nullptr, toolbar1_ = nullptr, toolbar2_ = nullptr, mdiClient_ = nullptr, mdiChild_ = nullptr;
  HWND tree_ = nullptr, list_ = nullptr, dateLabel_ = nullptr, subjectLabel_ = nullptr, fromLabel_ = nullptr;
  HWND infoButton_ = nullptr, body_ = nullptr;
  HWND sink_ = nullptr, search_ = nullptr, searchList_ = nullptr, preferences_ = nullptr;
  HWND tab_ = nullptr;
  std::vector<HWND> pages_[4];
  bool pageCreated_[4] = {};
  int page_ = 0;
  bool preferencesPending_ = false;

  std::vector<Account*> rootOrder_;  // the open mailbox first
  Account* openAccount_ = nullptr;
  Account* shownAccount_ = nullptr;  // selected in the tree
  Folder* shownFolder_ = nullptr;
  Account* listAccount_ = nullptr;   // whose mails the list shows (behind the tree while a fill is pending)
  Folder* listFolder_ = nullptr;
  std::vector<Node> nodes_;  // tree item data are indexes into this
  bool rebuildingTree_ = false;
  LPARAM itemDataCounter_ = 0;
  std::map<LPARAM, size_t> mailOfItemData_;
  int sortColumn_ = 0;  // 0: file order
  bool sortAscending_ = true;
  std::string dispText_;

  // Hardness switches (channel.h).
  ItemData itemDataMode_ = ItemData::Mailbox;
  bool fillPosted_ = false;
  UINT fillDelayMs_ = 0;  // 0: from a message posted at once
  UINT preferencesDelayMs_ = 0;  // the Preferences dialog and its mail-check page come this late
  // The mailbox of the listed folder held open while it is shown, as a mail client that reads the shown
  // mails from an open file does: "share" lets other programs read, write, rename and delete it, "lock"
  // lets them only read and write (no rename). The host lets go of it for its own rewrites.
  enum class MailboxHold { Off, Share, Lock };
  MailboxHold mailboxHold_ = MailboxHold::Off;
  OwnedHandle heldMailbox_;
  void HoldListedMailbox();
  bool fillPending_ = false;
  DWORD treeBusyMs_ = 0;      // after each selection change the tree refuses selections this long
  DWORD refuseUntil_ = 0;     // tick count until which selections are refused
  bool refusing_ = false;
  bool ownSelection_ = false;
  bool labelCounts_ = false;
  HWND extraLabel_ = nullptr, extraList_ = nullptr;
  std::string boxText_;
  bool boxShown_ = false;
  int boxesShown_ = 0;
  int selectionsRefused_ = 0;

  bool checkEvery_ = true;
  int preferencesOpened_ = 0;
  int preferencesAccepted_ = 0;
  long timerTicks_ = 0;
  std::map<int, long> commandCounts_;
  std::vector<CommandEvent> commandLog_;
  std::vector<KeyEvent> keyLog_;
  bool dispatchingQueued_ = false;
  int transfers_ = 0;
  // The menu bar's modal loop (a lone Alt, F10, a click on the bar): in it now, and entered so far.
  bool inMenuLoop_ = false;
  int menuLoops_ = 0;
  int strayRequests_ = 0;
  HWND focusBeforeDeactivation_ = nullptr;  // requests of other programs naming memory that is gone (a real host would crash)
};

}  // namespace hostsim
