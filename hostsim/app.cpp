// The stand-in host's windows and behaviour.
#include "hostsim/app.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "hostsim/win_util.h"

namespace hostsim {

namespace {

// This is the one App that the window procedures forward to. The constructor sets it and the
// destructor clears it, so messages before or after that lifetime go to the default procedures.
App* g_app = nullptr;

constexpr char kFrameClass[] = "BeckyMainFrameClass";
constexpr char kChildClass[] = "AfxMDIFrame42s";
constexpr char kSearchClass[] = "HostSimSearchWindow";
// The sink's class uses DefWindowProcA only: its window only has to exist with its caption while a
// transfer runs.
constexpr char kSinkClass[] = "HostSimSocketSink";

// Private messages of the main frame. They are neither WM_COMMAND nor WM_TIMER, so a receive-cancel hook
// that drops those does not hold them back (the real host moves its selection the same way).
constexpr UINT kMsgOpenMailbox = WM_APP + 1;  // lParam: a PendingOpen, deleted by the handler
// Posted by the Preferences command when no delay is set, so that the dialog opens from the
// message loop.
constexpr UINT kMsgPreferences = WM_APP + 2;
constexpr UINT kMsgFill = WM_APP + 3;  // fills the list for the selected folder (when fills are posted)
// The one-shot timer of a fill delayed by fillDelayMs_; it is killed when it fires.
constexpr UINT_PTR kTimerFill = 4;
constexpr UINT_PTR kTimerPreferences = 5;  // the Preferences dialog opens late ("preferences slow")
constexpr UINT_PTR kTimerPreferencesPage = 6;  // on the dialog: its third page's controls come late     // the same, a given time after the selection change
// The time from the selection of a top-level item to the opening of its mailbox.
constexpr DWORD kOpenDelayMs = 100;

// A mailbox to open once the delay has passed; posted from the timer queue's thread.
struct PendingOpen {
  HWND frame;
  Account* account;
  // The timer-queue timer that posts the message, or null when the message was posted directly.
  // The frame's handler deletes it.
  HANDLE timer;
};

// Requests of other programs that name a structure in this process: the structure and the text it points
// to must be memory of this process that can be written. A real host takes the request as it comes and
// crashes on memory that was released meanwhile (a request answered after its sender gave up and freed
// it); the stand-in counts such a request and refuses it instead.
bool Writable(const void* p) {
  MEMORY_BASIC_INFORMATION info{};
  // VirtualQuery describes the region that holds p. Only committed memory that is read-write or
  // execute-read-write passes, so a released or read-only page fails.
  if (!p || VirtualQuery(p, &info, sizeof info) != sizeof info) return false;
  return info.State == MEM_COMMIT && (info.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) != 0;
}

// The text pointer inside a request's structure, given only when the mask says that a text comes
// with the request. LVM_FINDITEMA and the other messages give null.
const void* RequestText(UINT msg, LPARAM lParam) {
  switch (msg) {
    case LVM_GETITEMA:
    case LVM_SETITEMA: {
      const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
      return (item->mask & LVIF_TEXT) ? item->pszText : nullptr;
    }
    case TVM_GETITEMA: {
      const auto* item = reinterpret_cast<const TVITEMA*>(lParam);
      return (item->mask & TVIF_TEXT) ? item->pszText : nullptr;
    }
    default: return nullptr;
  }
}

LRESULT CALLBACK GuardedControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The control's own procedure, saved by GuardRequests before subclassing.
  const auto original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, "HostSimOriginalProc"));
  const bool named = msg == LVM_GETITEMA || msg == LVM_SETITEMA || msg == LVM_FINDITEMA || msg == TVM_GETITEMA;
  // Only requests sent from another thread or process (InSendMessage) are checked; this process's
  // own calls to its controls go straight through.
  if (named && InSendMessage() && (!Writable(reinterpret_cast<const void*>(lParam)) ||
                                   (RequestText(msg, lParam) && !Writable(RequestText(msg, lParam))))) {
    if (g_app) g_app->NoteStrayRequest();
    // A refused request answers 0, which the sender reads as failure.
    return 0;
  }
  return CallWindowProcA(original, hwnd, msg, wParam, lParam);
}

void GuardRequests(HWND control) {
  // The old procedure is stored before the new one is installed, so the first message that reaches
  // GuardedControlProc already finds it.
  SetPropA(control, "HostSimOriginalProc", reinterpret_cast<HANDLE>(GetWindowLongPtrA(control, GWLP_WNDPROC)));
  SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GuardedControlProc));
}

void CALLBACK PostPendingOpen(void* parameter, BOOLEAN) {
  auto* pending = static_cast<PendingOpen*>(parameter);
  // This runs on a timer-queue thread and only posts. The frame's thread opens the mailbox and
  // frees pending.
  PostMessageA(pending->frame, kMsgOpenMailbox, 0, reinterpret_cast<LPARAM>(pending));
}

constexpr UINT_PTR kTimerCheck = 1;
constexpr UINT_PTR kTimerTransfer = 2;

constexpr int kIdTree = 100, kIdList = 101, kIdDate = 102, kIdSubject = 103, kIdFrom = 104, kIdInfo = 105,
              kIdBody = 106, kIdExtraLabel = 107, kIdExtraList = 108, kIdToolbar1 = 110, kIdToolbar2 = 111,
              kIdMdiClient = 112;
constexpr int kCmdTransfer = 40010;
constexpr int kIdTab = 1000, kIdEvery = 1001, kIdNever = 1002, kIdMinutes = 1003;
constexpr int kTreeWidth = 220;
// Both the command log and the key log keep at most this many entries, dropping the oldest first.
constexpr size_t kLogLimit = 2000;

// No exception may cross back into the system: an unexpected one ends the message's handling only.
template <typename F, typename R>
R Guarded(F&& f, R fallback) {
  // A thrown exception makes the call return fallback, e.g. 0 for a window message.
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!g_app) return DefWindowProcA(h, m, w, l);
  return Guarded([&] { return g_app->FrameMessage(h, m, w, l); }, LRESULT{0});
}
LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!g_app) return DefMDIChildProcA(h, m, w, l);
  return Guarded([&] { return g_app->ChildMessage(h, m, w, l); }, LRESULT{0});
}
LRESULT CALLBACK SearchProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!g_app) return DefWindowProcA(h, m, w, l);
  return Guarded([&] { return g_app->SearchMessage(h, m, w, l); }, LRESULT{0});
}
INT_PTR CALLBACK PreferencesProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!g_app) return FALSE;
  return Guarded([&] { return g_app->PreferencesMessage(h, m, w, l); }, INT_PTR{FALSE});
}

int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sorter) {
  // LVM_SORTITEMS passes the two rows' item data and the sorter's address as the third argument;
  // the sorter ranks the two rows.
  return (*reinterpret_cast<std::function<int(LPARAM, LPARAM)>*>(sorter))(a, b);
}

void SetFont(HWND hwnd, HFONT font) {
  if (hwnd) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace

// Maps a control name to its Control value. An unknown name leaves *out as it was and returns
// false.
bool ParseControl(const std::string& name, Control* out) {
  static const std::pair<const char*, Control> kNames[] = {
      {"tree", Control::Tree},         {"list", Control::List},   {"toolbar", Control::Toolbars},
      {"mailinfo", Control::MailInfo}, {"mdi", Control::Mdi},     {"labels", Control::Labels},
      {"subjectlabel", Control::SubjectLabel}};
  for (const auto& [n, c] : kNames)
    if (name == n) {
      *out = c;
      return true;
    }
  return false;
}

App::App(Options options, Texts texts)
    : options_(std::move(options)), texts_(std::move(texts)), codePage_(texts_.japanese ? 932 : GetACP()),
      instance_(GetModuleHandleA(nullptr)) {
  g_app = this;
}

App::~App() {
  if (font_) DeleteObject(font_);
  g_app = nullptr;
}

bool App::Start(std::string* error) {
  // The store is loaded, written to the registry and indexed before any window exists, because
  // BuildTree and FillList read its accounts and folders.
  store_ = std::make_unique<Store>(options_.dataDir, texts_, codePage_);
  if (!store_->Load(error)) return false;
  if (!store_->WriteRegistry(error)) return false;
  store_->BuildAllIndexes();
  // rootOrder_ starts in the store's order; OpenMailbox later moves an opened account to the
  // front.
  for (Account& a : store_->accounts()) rootOrder_.push_back(&a);

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                           ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  if (texts_.japanese) {
    // A Japanese face, so that the CP932 texts show as Japanese even where the default font lacks them.
    font_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        FromUtf8("ＭＳ Ｐゴシック", 932).c_str());
  }
  // When the texts are not Japanese, or when creating the Japanese font failed, the system's
  // message font is used.
  if (!font_) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    font_ = CreateFontIndirectA(&ncm.lfMessageFont);
  }

  if (!CreateFrame()) {
    *error = "cannot create the main window";
    return false;
  }
  // The first account is the open mailbox. Its first folder is selected as the program's own
  // selection, which reaches FillList through the tree's selection notification.
  openAccount_ = rootOrder_.empty() ? nullptr : rootOrder_.front();
  BuildTree();
  if (openAccount_) {
    if (Folder* f = FirstFolder(openAccount_)) {
      if (HTREEITEM item = FindItemOfFolder(f)) SelectOwn(item);
      if (!tree_) {  // without a tree the first folder is shown all the same
        shownAccount_ = openAccount_;
        shownFolder_ = f;
        FillList();
      }
    }
  }
  ShowWindow(frame_, SW_SHOWNORMAL);
  UpdateWindow(frame_);
  // The check timer runs for the whole session; each tick is counted and, while checkEvery_ is
  // set, also queues a check command.
  SetTimer(frame_, kTimerCheck, options_.checkIntervalMs, nullptr);
  return true;
}

int App::Run() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Keys are logged from the queue before translation, so each key message is seen once,
    // whatever window it goes to.
    RecordKey(msg);
    // Keys that TranslateMDISysAccel takes as MDI system keys are handled there and not
    // dispatched.
    if (mdiClient_ && TranslateMDISysAccel(mdiClient_, &msg)) continue;
    TranslateMessage(&msg);
    // This marks a WM_COMMAND taken from the queue for the frame, so FrameMessage can log it as
    // posted. A sent command never passes this loop.
    dispatchingQueued_ = msg.hwnd == frame_ && msg.message == WM_COMMAND;
    DispatchMessageA(&msg);
    dispatchingQueued_ = false;
  }
  // The exit code carried by WM_QUIT.
  return static_cast<int>(msg.wParam);
}

// ---- Windows ---------------------------------------------------------------------------------------------

bool App::CreateFrame() {
  // One WNDCLASSA serves four classes; only the procedure, the brush and the name change between
  // registrations.
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kFrameClass;
  RegisterClassA(&wc);

  wc.lpfnWndProc = ChildProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kChildClass;
  RegisterClassA(&wc);

  wc.lpfnWndProc = SearchProc;
  wc.lpszClassName = kSearchClass;
  RegisterClassA(&wc);

  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kSinkClass;
  RegisterClassA(&wc);

  menu_ = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kCmdExit, texts_.menuExit.c_str());
  AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), texts_.menuFile.c_str());
  HMENU tools = CreatePopupMenu();
  AppendMenuA(tools, MF_STRING, kCmdTransfer, texts_.menuCheck.c_str());
  AppendMenuA(tools, MF_STRING, kCmdUnreadJump, texts_.menuUnreadJump.c_str());
  AppendMenuA(tools, MF_STRING, kCmdSearch, texts_.menuSearch.c_str());
  AppendMenuA(tools, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(tools, MF_STRING, kCmdRebuildIndex, texts_.menuRebuild.c_str());
  AppendMenuA(tools, MF_STRING, kCmdReorganise, texts_.menuReorganise.c_str());
  AppendMenuA(tools, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(tools, MF_STRING, kCmdPreferences, texts_.menuPreferences.c_str());
  AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), texts_.menuTools.c_str());

  frame_ = CreateWindowExA(0, kFrameClass, "HostSim", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, options_.x,
                           options_.y, options_.width, options_.height, nullptr, menu_, instance_, nullptr);
  if (!frame_) return false;
  // When Toolbars is the missing control, the frame starts without toolbars; AddControl can make
  // them later.
  if (options_.missing != Control::Toolbars) CreateToolbars();

  CLIENTCREATESTRUCT ccs{};
  // MDI child windows get ids from 0xFF00 up.
  ccs.idFirstChild = 0xFF00;
  mdiClient_ = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame_,
                               reinterpret_cast<HMENU>(kIdMdiClient), instance_, &ccs);
  // Layout comes before the child is created, so the MDI client already has its size when the
  // maximised child is made.
  LayoutFrame();
  CreateMdiChild();
  // Start fails without the child, since all the mail controls live in it.
  return mdiChild_ != nullptr;
}

void App::CreateToolbars() {
  const auto make = [&](int id, bool visible, std::initializer_list<std::pair<int, const std::string*>> buttons,
                        std::initializer_list<int> images) {
    HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                              WS_CHILD | (visible ? WS_VISIBLE : 0) | TBSTYLE_FLAT | CCS_NORESIZE |
                                  CCS_NOPARENTALIGN | CCS_NODIVIDER,
                              0, 0, 0, 0, frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                              nullptr);
    SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The standard large bitmaps give the STD_* image indexes used below.
    SendMessageA(tb, TB_LOADIMAGES, IDB_STD_LARGE_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    std::vector<TBBUTTON> tbb;
    auto image = images.begin();
    for (const auto& [command, text] : buttons) {
      TBBUTTON b{};
      // Buttons past the end of the image list get no image.
      b.iBitmap = image != images.end() ? *image++ : I_IMAGENONE;
      b.idCommand = command;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
      // iString given as a pointer supplies the button's text directly.
      b.iString = reinterpret_cast<INT_PTR>(text->c_str());
      tbb.push_back(b);
    }
    SendMessageA(tb, TB_ADDBUTTONSA, tbb.size(), reinterpret_cast<LPARAM>(tbb.data()));
    SetFont(tb, font_);
    return tb;
  };
  toolbar1_ = make(kIdToolbar1, true,
                   {{kCmdTransfer, &texts_.toolCheck}, {kCmdWrite, &texts_.toolWrite},
                    {kCmdSearch, &texts_.toolSearch}, {kCmdUnreadJump, &texts_.toolUnread}},
                   {STD_FILEOPEN, STD_FILENEW, STD_FIND, STD_REDOW});
  // The second toolbar belongs to a composing state and is hidden normally (other programs take its
  // visibility as "the user is typing a mail").
  toolbar2_ = make(kIdToolbar2, false, {{kCmdSend, &texts_.composeTool}}, {STD_PRINT});
}

void App::CreateMdiChild() {
  MDICREATESTRUCTA mcs{};
  mcs.szClass = kChildClass;
  mcs.szTitle = "Mail";
  mcs.hOwner = instance_;
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  // A missing Mdi is a disabled child window; AddControl(Mdi) enables it.
  mcs.style = WS_MAXIMIZE | (options_.missing == Control::Mdi ? WS_DISABLED : 0);
  // WM_MDICREATE returns the child after its WM_CREATE has run CreateChildControls, which already
  // set mdiChild_.
  mdiChild_ = reinterpret_cast<HWND>(SendMessageA(mdiClient_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

HWND App::MakeStatic(const std::string& text, int id) {
  HWND h = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0,
                           0, 0, mdiChild_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SetFont(h, font_);
  return h;
}

void App::CreateChildControls(HWND child) {
  // This is set first: MakeStatic and AddControl create their windows as children of mdiChild_,
  // and WM_MDICREATE has not returned yet.
  mdiChild_ = child;
  const Control missing = options_.missing;
  if (missing != Control::Tree) AddControl(Control::Tree);
  if (missing != Control::List) AddControl(Control::List);
  // The date label is the pane's first "Static": other programs take the first one as the date.
  if (missing != Control::Labels) {
    dateLabel_ = MakeStatic(texts_.sentDate, kIdDate);
    // The subject label can be missing on its own while the date and sender labels are made.
    if (missing != Control::SubjectLabel) subjectLabel_ = MakeStatic(texts_.subject, kIdSubject);
    fromLabel_ = MakeStatic(texts_.from, kIdFrom);
  }
  if (missing != Control::MailInfo) AddControl(Control::MailInfo);
  body_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0,
                          0, child, reinterpret_cast<HMENU>(kIdBody), instance_, nullptr);
  SetFont(body_, font_);
}

bool App::AddControl(Control c) {
  switch (c) {
    case Control::Tree:
      if (tree_) return false;
      tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                  TVS_SHOWSELALWAYS,
                              0, 0, 0, 0, mdiChild_, reinterpret_cast<HMENU>(kIdTree), instance_, nullptr);
      SetFont(tree_, font_);
      // Requests to the tree from other processes are checked before the control sees them.
      GuardRequests(tree_);
      // Once the store and frame exist, the tree is filled at once, and the shown folder, if any,
      // is reselected as the program's own selection.
      if (store_ && frame_) {
        BuildTree();
        if (shownFolder_) SelectOwn(FindItemOfFolder(shownFolder_));
      }
      break;
    case Control::List: {
      if (list_) return false;
      list_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
                              mdiChild_, reinterpret_cast<HMENU>(kIdList), instance_, nullptr);
      SetFont(list_, font_);
      GuardRequests(list_);
      ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
      // Column 0 is a narrow unnamed column for the unread mark. The sub-item order is 1 subject,
      // 2 sender, 3 date and 4 size, which OnListNotify answers and the host readers use for the
      // subject and list key.
      const std::pair<const std::string*, int> columns[] = {{nullptr, 22},
                                                            {&texts_.columnSubject, 330},
                                                            {&texts_.columnFrom, 170},
                                                            {&texts_.columnDate, 150},
                                                            {&texts_.columnSize, 70}};
      int i = 0;
      for (const auto& [text, width] : columns) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        // Size, sub-item 4, is right-aligned.
        col.fmt = i == 4 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = width;
        col.pszText = const_cast<char*>(text ? text->c_str() : "");
        col.iSubItem = i;
        SendMessageA(list_, LVM_INSERTCOLUMNA, i++, reinterpret_cast<LPARAM>(&col));
      }
      if (frame_) FillList();
      break;
    }
    case Control::Toolbars:
      if (toolbar1_) return false;
      CreateToolbars();
      break;
    case Control::MailInfo:
      if (infoButton_) return false;
      infoButton_ = CreateWindowExA(0, "BUTTON", "MAILINFO", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0,
                                    mdiChild_, reinterpret_cast<HMENU>(kIdInfo), instance_, nullptr);
      break;
    case Control::Mdi:
      // Mdi counts as missing while the child is disabled; enabling the child is the addition.
      if (IsWindowEnabled(mdiChild_)) return false;
      EnableWindow(mdiChild_, TRUE);
      break;
    case Control::Labels:
      if (dateLabel_) return false;
      dateLabel_ = MakeStatic(texts_.sentDate, kIdDate);
      subjectLabel_ = MakeStatic(texts_.subject, kIdSubject);
      fromLabel_ = MakeStatic(texts_.from, kIdFrom);
      break;
    case Control::SubjectLabel:
      // The subject label is added only next to an existing date label, so the date label stays
      // the first "Static".
      if (subjectLabel_ || !dateLabel_) return false;
      subjectLabel_ = MakeStatic(texts_.subject, kIdSubject);
      break;
    // None adds nothing and returns false, the same as a control that is already there.
    case Control::None:
      return false;
  }
  if (frame_) {
    LayoutFrame();
    LayoutChild();
  }
  return true;
}

void App::LayoutFrame() {
  if (!frame_) return;
  RECT rc;
  GetClientRect(frame_, &rc);
  int y = 0;
  for (HWND tb : {toolbar1_, toolbar2_}) {
    // Toolbars that are hidden take no room, so the second toolbar, normally hidden, is skipped.
    if (!tb || !(GetWindowLongA(tb, GWL_STYLE) & WS_VISIBLE)) continue;
    // Each row is the button height plus 4: a 38-pixel button gives a 42-pixel row, and the next
    // toolbar starts below it.
    const int height = HIWORD(SendMessageA(tb, TB_GETBUTTONSIZE, 0, 0)) + 4;
    SetWindowPos(tb, nullptr, 0, y, rc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    y += height;
  }
  // The MDI client fills what the visible toolbars leave.
  if (mdiClient_) SetWindowPos(mdiClient_, nullptr, 0, y, rc.right, rc.bottom - y, SWP_NOZORDER | SWP_NOACTIVATE);
}

void App::LayoutChild() {
  if (!mdiChild_) return;
  RECT rc;
  GetClientRect(mdiChild_, &rc);
  const int w = rc.right, h = rc.bottom;
  // The list and header pane start 3 pixels to the right of the 220-pixel tree, or at 0 when there
  // is no tree.
  const int left = tree_ ? kTreeWidth + 3 : 0;
  if (tree_) MoveWindow(tree_, 0, 0, kTreeWidth, h, TRUE);
  // The list takes 45% of the child's height but never less than 60 pixels: a height of 400 gives
  // 180, and 100 gives 60.
  const int listHeight = std::max(60, h * 45 / 100);
  if (list_) MoveWindow(list_, left, 0, w - left, listHeight, TRUE);
  const int pane = listHeight + 4;
  // Labels stop 44 pixels short of the right edge, which leaves room for the info button at w -
  // 32.
  const int labelWidth = std::max(40, w - left - 44);
  if (dateLabel_) MoveWindow(dateLabel_, left + 6, pane, labelWidth, 18, TRUE);
  if (subjectLabel_) MoveWindow(subjectLabel_, left + 6, pane + 20, labelWidth, 18, TRUE);
  if (fromLabel_) MoveWindow(fromLabel_, left + 6, pane + 40, labelWidth, 18, TRUE);
  if (infoButton_) MoveWindow(infoButton_, w - 32, pane + 2, 24, 24, TRUE);
  // The attachment strip, when shown, takes the bottom of the message text's place.
  const int strip = extraList_ ? 64 : 0;
  // Three 20-pixel label rows plus 2 make 62. The body fills the rest, less the strip, and never
  // goes below 0.
  const int bodyHeight = std::max(0, h - pane - 62 - strip);
  if (body_) MoveWindow(body_, left, pane + 62, w - left, bodyHeight, TRUE);
  if (extraLabel_) MoveWindow(extraLabel_, left + 6, pane + 62 + bodyHeight + 4, 90, 18, TRUE);
  if (extraList_)
    MoveWindow(extraList_, left + 100, pane + 62 + bodyHeight + 2, std::max(40, w - left - 100), strip - 4, TRUE);
}

void App::ShowExtraControls(bool show) {
  if (!show) {
    if (extraLabel_) DestroyWindow(extraLabel_);
    if (extraList_) DestroyWindow(extraList_);
    extraLabel_ = extraList_ = nullptr;
    LayoutChild();
    return;
  }
  // The strip is made once; a second call while it exists does nothing.
  if (extraList_ || !mdiChild_) return;
  // An attachment strip: a label and a small list, first in the window order, as a real host's panes may
  // come before its header pane and mail list.
  extraList_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                               WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER, 0, 0, 0, 0, mdiChild_,
                               reinterpret_cast<HMENU>(kIdExtraList), instance_, nullptr);
  SetFont(extraList_, font_);
  const char* columns[] = {"Name", "Size"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = i == 0 ? 200 : 80;
    col.pszText = const_cast<char*>(columns[i]);
    SendMessageA(extraList_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col));
  }
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("notes.txt");
  SendMessageA(extraList_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  extraLabel_ = MakeStatic("Attachments", kIdExtraLabel);
  // The top of the Z order is the first place in the window order.
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // HWND_TOP puts each window first among its siblings. The label goes second, so it ends up first
  // of all, with the list just after it.
  SetWindowPos(extraList_, HWND_TOP, 0, 0, 0, 0, flags);
  SetWindowPos(extraLabel_, HWND_TOP, 0, 0, 0, 0, flags);
  LayoutChild();
}

LRESULT App::FrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (hwnd == frame_) LayoutFrame();
      return 0;
    case WM_ACTIVATE:
      // As the real host's frame does: the control that had the keyboard when another window was activated
      // gets it back when the frame is activated again.
      if (hwnd != frame_) break;
      // On deactivation, a focused child of the frame is remembered and the default handling is
      // skipped.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(frame_, focus)) focusBeforeDeactivation_ = focus;
        return 0;
      }
      // A set HIWORD(wParam) means the frame is minimised; the focus is then left to the default
      // handling.
      if (focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_) && !HIWORD(wParam)) {
        SetFocus(focusBeforeDeactivation_);
        return 0;
      }
      break;
    case WM_COMMAND: {
      // The flag is read and cleared at once, so a WM_COMMAND sent during this command's own work
      // is not taken as posted.
      const bool posted = dispatchingQueued_;
      dispatchingQueued_ = false;
      const int id = LOWORD(wParam);
      RecordCommand(id, posted);
      OnCommand(id);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kTimerCheck) {
        ++timerTicks_;
        // The simulated mail check: while it is set to Every, each tick queues a check command.
        if (checkEvery_) PostMessageA(frame_, WM_COMMAND, kCmdCheckMail, 0);
      } else if (wParam == kTimerTransfer) {
        // Ends the transfer started by StartTransfer once its duration has passed.
        StopTransfer();
      } else if (wParam == kTimerPreferences) {
        KillTimer(frame_, kTimerPreferences);
        preferencesPending_ = false;
        OpenPreferences();
      } else if (wParam == kTimerFill) {
        KillTimer(frame_, kTimerFill);
        // A fill already done meanwhile has cleared fillPending_ and is not repeated.
        if (fillPending_) FillList();
      } else if (wParam == kTimerBox) {
        KillTimer(frame_, kTimerBox);
        ShowOwnMessageBox();
      }
      return 0;
    case kMsgFill:
      if (fillPending_) FillList();
      return 0;
    case kMsgStall:
      // The frame's thread sleeps for wParam milliseconds, so requests to its controls go
      // unanswered for that time.
      Sleep(static_cast<DWORD>(wParam));
      return 0;
    case kMsgOpenMailbox: {
      // The handler owns the PendingOpen and the unique_ptr deletes it; the timer-queue timer is
      // deleted without waiting.
      std::unique_ptr<PendingOpen> pending(reinterpret_cast<PendingOpen*>(lParam));
      if (pending->timer) DeleteTimerQueueTimer(nullptr, pending->timer, nullptr);
      OpenMailbox(pending->account);
      return 0;
    }
    case kMsgPreferences:
      preferencesPending_ = false;
      OpenPreferences();
      return 0;
    case WM_ENTERMENULOOP:
      // The system's own menu mode, as a real host has it: a lone Alt reaches DefWindowProc as SC_KEYMENU.
      if (!wParam) {
        // Only the menu bar's own mode is counted; wParam is TRUE when the loop belongs to a popup
        // menu.
        inMenuLoop_ = true;
        ++menuLoops_;
      }
      break;
    case WM_EXITMENULOOP:
      if (!wParam) inMenuLoop_ = false;
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Indexes are flushed and the transfer window destroyed before the message loop ends.
      if (store_) store_->FlushAllIndexes();
      StopTransfer();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  // DefFrameProcA keeps the MDI client's default handling for everything else.
  return DefFrameProcA(hwnd, mdiClient_, msg, wParam, lParam);
}

LRESULT App::ChildMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The child's controls are made while it is created; the message then goes on to
      // DefMDIChildProc.
      CreateChildControls(hwnd);
      break;
    case WM_SIZE:
      if (hwnd == mdiChild_) LayoutChild();
      break;  // the MDI default handling must see it too
    case WM_CLOSE:
      return 0;  // the main view stays
    case WM_NOTIFY: {
      NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
      // Returning TRUE to TVN_SELCHANGING cancels the change while the tree is busy. Both
      // character sets are answered.
      if (header->hwndFrom == tree_ && tree_ &&
          (header->code == TVN_SELCHANGINGA || header->code == TVN_SELCHANGINGW))
        return RefusesSelection() ? TRUE : FALSE;
      if (header->hwndFrom == tree_ && tree_ &&
          (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW)) {
        // itemNew.hItem lies at the same place in the A and W forms, so the A cast serves both.
        OnTreeSelection(reinterpret_cast<NMTREEVIEWA*>(lParam)->itemNew.hItem);
        return 0;
      }
      if (header->hwndFrom == list_ && list_) {
        LRESULT result = 0;
        OnListNotify(header, &result);
        return result;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis->hwndItem != infoButton_) break;
      // The header pane's mail-information button shows an "i".
      RECT r = dis->rcItem;
      DrawFrameControl(dis->hDC, &r, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((dis->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
      SetBkMode(dis->hDC, TRANSPARENT);
      HGDIOBJ old = SelectObject(dis->hDC, font_);
      DrawTextA(dis->hDC, "i", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dis->hDC, old);
      return TRUE;
    }
    default:
      break;
  }
  return DefMDIChildProcA(hwnd, msg, wParam, lParam);
}

// ---- Folders and mails -----------------------------------------------------------------------------------

void App::BuildTree() {
  if (!tree_) return;
  // The flag makes OnTreeSelection ignore the selection changes that deleting and inserting cause,
  // and RefusesSelection let them through.
  rebuildingTree_ = true;
  TreeView_DeleteAllItems(tree_);
  // Node indexes restart at 0, matching the item data of the new items.
  nodes_.clear();
  for (Account* account : rootOrder_) {
    HTREEITEM root = InsertTreeNode(TVI_ROOT, account->label, account, nullptr);
    InsertFolders(root, account, account->folders);
    // Only the open mailbox shows its folders.
    TreeView_Expand(tree_, root, account == openAccount_ ? TVE_EXPAND : TVE_COLLAPSE);
  }
  rebuildingTree_ = false;
}

// A tree item whose item data is its node's index.
HTREEITEM App::InsertTreeNode(HTREEITEM parent, const std::string& label, Account* account, Folder* folder) {
  TVINSERTSTRUCTA tvi{};
  tvi.hParent = parent;
  tvi.hInsertAfter = TVI_LAST;
  tvi.item.mask = TVIF_TEXT | TVIF_PARAM;
  tvi.item.pszText = const_cast<char*>(label.c_str());
  // The item data is the index the node gets from the push_back below.
  tvi.item.lParam = static_cast<LPARAM>(nodes_.size());
  nodes_.push_back({account, folder, nullptr});
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tvi)));
  nodes_.back().item = item;
  return item;
}

void App::InsertFolders(HTREEITEM parent, Account* account, std::vector<std::unique_ptr<Folder>>& folders) {
  for (auto& f : folders) {
    HTREEITEM item = InsertTreeNode(parent, ShownLabel(*f), account, f.get());
    InsertFolders(item, account, f->children);
    if (!f->children.empty()) TreeView_Expand(tree_, item, TVE_EXPAND);
  }
}

void App::OnTreeSelection(HTREEITEM item) {
  if (rebuildingTree_ || !item) return;
  const Node* found = NodeOf(item);
  if (!found) return;
  // The node is copied, so the steps below do not depend on nodes_ staying as it is.
  const Node node = *found;
  shownAccount_ = node.account;
  shownFolder_ = node.folder;
  // Busy after a change of folder: further selections are refused for a while.
  if (treeBusyMs_ && static_cast<LONG>(GetTickCount() + treeBusyMs_ - refuseUntil_) > 0)
    refuseUntil_ = GetTickCount() + treeBusyMs_;
  if (fillPosted_) {
    // The list keeps the rows it shows until the posted fill runs.
    if (fillDelayMs_) SetTimer(frame_, kTimerFill, fillDelayMs_, nullptr);
    else if (!fillPending_) PostMessageA(frame_, kMsgFill, 0, 0);
    // Set in both cases, so a second selection before the fill runs posts no second kMsgFill.
    fillPending_ = true;
  } else {
    FillList();
  }
  // A top-level item opens its mailbox; a moment later the selection moves into it.
  if (!node.folder && FirstFolder(node.account)) {
    auto* pending = new PendingOpen{frame_, node.account, nullptr};
    // The timer-queue thread posts after kOpenDelayMs. If no timer can be made, the message is
    // posted at once with no timer to delete.
    if (!CreateTimerQueueTimer(&pending->timer, nullptr, PostPendingOpen, pending, kOpenDelayMs, 0,
                               WT_EXECUTEONLYONCE)) {
      pending->timer = nullptr;
      PostMessageA(frame_, kMsgOpenMailbox, 0, reinterpret_cast<LPARAM>(pending));
    }
  }
}

void App::OpenMailbox(Account* account) {
  if (!account) return;
  if (account != openAccount_) {
    openAccount_ = account;
    // The item data of the rows start afresh with the newly opened mailbox.
    const std::function<void(std::vector<std::unique_ptr<Folder>>&)> reset =
        [&](std::vector<std::unique_ptr<Folder>>& folders) {
          for (auto& f : folders) {
            // Clearing every mail's item data and the counter makes FillList number the mails from
            // 1 again for the newly opened mailbox.
            for (Mail& m : f->mails) m.itemData = 0;
            reset(f->children);
          }
        };
    for (Account& a : store_->accounts()) reset(a.folders);
    itemDataCounter_ = 0;
    // The opened account moves to the front of the tree's roots.
    rootOrder_.erase(std::remove(rootOrder_.begin(), rootOrder_.end(), account), rootOrder_.end());
    rootOrder_.insert(rootOrder_.begin(), account);
    BuildTree();
  }
  if (Folder* f = FirstFolder(account)) {
    if (HTREEITEM item = FindItemOfFolder(f)) SelectOwn(item);
  }
}

bool App::RefusesSelection() {
  // The program's own selections and those made during a rebuild are never refused.
  if (ownSelection_ || rebuildingTree_) return false;
  // The signed difference keeps this right when the tick count wraps. OnTreeSelection only moves
  // refuseUntil_ later: busy 500 ms at tick 1000 refuses until 1500.
  if (static_cast<LONG>(refuseUntil_ - GetTickCount()) <= 0) return false;
  ++selectionsRefused_;
  return true;
}

void App::SelectOwn(HTREEITEM item) {
  if (!tree_ || !item) return;
  ownSelection_ = true;
  TreeView_SelectItem(tree_, item);
  ownSelection_ = false;
}

void App::RebuildTreeKeepingSelection() {
  if (!tree_) return;
  BuildTree();
  // Without a shown folder, or when its item is gone, the item of the shown account is selected
  // instead.
  HTREEITEM item = shownFolder_ ? FindItemOfFolder(shownFolder_) : nullptr;
  if (!item)
    for (const Node& n : nodes_)
      if (!n.folder && n.account == shownAccount_) item = n.item;
  // The items are new, the folder is the same: the list is left as it is.
  rebuildingTree_ = true;
  if (item) TreeView_SelectItem(tree_, item);
  rebuildingTree_ = false;
}

std::string App::ShownLabel(const Folder& folder) const {
  // Without label counts the folder's own label is shown. With them the unread count is appended:
  // three unread mails in "Inbox" give "Inbox (3)", and none gives "Inbox".
  if (!labelCounts_) return folder.label;
  const auto unread = std::count_if(folder.mails.begin(), folder.mails.end(), [](const Mail& m) { return !m.read; });
  return unread ? folder.label + " (" + std::to_string(unread) + ")" : folder.label;
}

void App::UpdateLabels() {
  if (!tree_) return;
  for (const Node& n : nodes_) {
    if (!n.folder || !n.item) continue;
    const std::string label = ShownLabel(*n.folder);
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = n.item;
    tvi.pszText = const_cast<char*>(label.c_str());
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
  }
}

const App::Node* App::NodeOf(HTREEITEM item) const {
  if (!tree_ || !item) return nullptr;
  TVITEMA tvi{};
  tvi.mask = TVIF_PARAM;
  tvi.hItem = item;
  // A failed TVM_GETITEMA or an index past the end of nodes_ gives no node.
  if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi))) return nullptr;
  const size_t index = static_cast<size_t>(tvi.lParam);
  return index < nodes_.size() ? &nodes_[index] : nullptr;
}

std::string App::BaseLabel(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  if (!n) return "";
  // The label without any count: the folder's own label, or the account's for a root item.
  return n->folder ? n->folder->label : n->account->label;
}

Folder* App::FirstFolder(Account* account) {
  if (!account || account->folders.empty()) return nullptr;
  return account->folders.front().get();
}

HTREEITEM App::FindItemOfFolder(const Folder* folder) const {
  for (const Node& n : nodes_)
    if (n.folder == folder) return n.item;
  return nullptr;
}

namespace {

std::string TreeLabel(HWND tree, HTREEITEM item) {
  char buffer[1024] = {};
  TVITEMA tvi{};
  tvi.mask = TVIF_TEXT;
  tvi.hItem = item;
  tvi.pszText = buffer;
  tvi.cchTextMax = sizeof buffer;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
  return buffer;
}

}  // namespace

HTREEITEM App::FindItemByPath(const std::string& path) const {
  // Only a path that starts with a backslash and has more after it is searched; "" or "\" gives
  // null.
  if (!tree_ || path.size() < 2 || path[0] != '\\') return nullptr;
  std::vector<std::string> labels;
  size_t start = 1;
  for (;;) {
    const size_t slash = path.find('\\', start);
    labels.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  HTREEITEM item = TreeView_GetRoot(tree_);
  HTREEITEM found = nullptr;
  for (const std::string& label : labels) {
    // A label matches an item's base label or its shown label, so either "Inbox" or "Inbox (3)"
    // finds the same item.
    while (item && BaseLabel(item) != label && TreeLabel(tree_, item) != label)
      item = TreeView_GetNextSibling(tree_, item);
    if (!item) return nullptr;
    found = item;
    item = TreeView_GetChild(tree_, item);
  }
  // The last label's item. The search returns null as soon as a label has no match among its
  // siblings.
  return found;
}

std::string App::PathOfItem(HTREEITEM item) const {
  std::string path;
  while (item) {
    // Base labels give the path without counts, as PathOfFolder reports it.
    path = "\\" + BaseLabel(item) + path;
    item = TreeView_GetParent(tree_, item);
  }
  return path;
}

std::string App::ShownPathOfItem(HTREEITEM item) const {
  std::string path;
  while (item) {
    // Shown labels include any count, as another program reading the tree sees them.
    path = "\\" + TreeLabel(tree_, item) + path;
    item = TreeView_GetParent(tree_, item);
  }
  return path;
}

std::string App::PathOfFolder(const Folder* folder) const {
  if (!folder) return "";
  return PathOfItem(FindItemOfFolder(folder));
}

std::vector<size_t> App::DisplayOrder() const {
  std::vector<size_t> order;
  if (!shownFolder_) return order;
  const auto& mails = shownFolder_->mails;
  for (size_t i = 0; i < mails.size(); ++i) order.push_back(i);
  const int column = sortColumn_;
  const bool ascending = sortAscending_;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Mail &x = mails[a], &y = mails[b];
    int c = 0;
    switch (column) {
      case 1: c = x.subject.compare(y.subject); break;
      case 2: c = x.from.compare(y.from); break;
      // Gives -1, 0 or 1, the bool of the second comparison converting to 0 or 1.
      case 3: c = x.dateStamp < y.dateStamp ? -1 : x.dateStamp > y.dateStamp; break;
      case 4: c = x.size < y.size ? -1 : x.size > y.size; break;
      default: break;
    }
    // Ties are broken by position in the folder, so equal keys keep folder order ascending and the
    // reverse descending.
    if (c == 0) c = a < b ? -1 : a > b;
    return ascending ? c < 0 : c > 0;
  });
  return order;
}

void App::HoldListedMailbox() {
  // Any earlier handle is released first, so at most one mailbox file is held at a time.
  heldMailbox_ = OwnedHandle();
  if (mailboxHold_ == MailboxHold::Off || !listFolder_ || !listFolder_->hasMailbox) return;
  // Share mode also lets others delete the file while it is held. Off, or a folder without a
  // mailbox, holds nothing.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (mailboxHold_ == MailboxHold::Share ? FILE_SHARE_DELETE : 0);
  heldMailbox_ = OwnedHandle(CreateFileA(listFolder_->mbxPath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

void App::FillList() {
  // Cleared first, so a posted fill or fill timer that arrives later does nothing.
  fillPending_ = false;
  listAccount_ = shownAccount_;
  listFolder_ = shownFolder_;
  HoldListedMailbox();
  mailOfItemData_.clear();
  ClearHeader();
  // Labels are refreshed on every fill, so their counts follow the mails read meanwhile.
  UpdateLabels();
  // Without a list only the state set above changes.
  if (!list_) return;
  SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  if (shownFolder_) {
    const auto order = DisplayOrder();
    ListView_SetItemCount(list_, static_cast<int>(order.size()));
    int row = 0;
    for (size_t i : order) {
      Mail& m = shownFolder_->mails[i];
      // Rows mode numbers the rows 1, 2, … in display order. Otherwise a mail keeps the number it
      // first got from a counter kept across fills, so the number follows the mail through refills
      // and sorts. The value 0 means not yet numbered.
      if (itemDataMode_ == ItemData::Rows) m.itemData = row + 1;
      else if (m.itemData == 0) m.itemData = ++itemDataCounter_;
      mailOfItemData_[m.itemData] = i;
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = row++;
      item.pszText = LPSTR_TEXTCALLBACKA;  // the sub-items are asked for as well
      item.lParam = m.itemData;
      SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void App::SortList(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
  // Only a list that shows the shown folder is sorted in place; otherwise the new order applies at
  // the next fill.
  if (!list_ || !shownFolder_ || listFolder_ != shownFolder_) return;
  const auto order = DisplayOrder();
  std::map<LPARAM, size_t> rank;
  // Item data maps to a rank, so the sorter compares the rows' positions in DisplayOrder.
  for (size_t r = 0; r < order.size(); ++r) rank[shownFolder_->mails[order[r]].itemData] = r;
  std::function<int(LPARAM, LPARAM)> sorter = [&](LPARAM a, LPARAM b) {
    const size_t ra = rank[a], rb = rank[b];
    return ra < rb ? -1 : ra > rb;
  };
  // The sorter lives in this stack frame; LVM_SORTITEMS calls back during the send, before the
  // function returns.
  SendMessageA(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&sorter), reinterpret_cast<LPARAM>(CompareRows));
  // In Rows mode the numbers follow the rows, so they are given again after the sort.
  if (itemDataMode_ == ItemData::Rows) RenumberRows();
}

void App::RenumberRows() {
  if (!list_ || !listFolder_) return;
  const int n = ListView_GetItemCount(list_);
  std::vector<Mail*> mails;
  // The mails of all rows are found before any number changes, since MailOfRow looks them up by
  // the old numbers.
  for (int row = 0; row < n; ++row) mails.push_back(MailOfRow(row));
  mailOfItemData_.clear();
  for (int row = 0; row < n; ++row) {
    if (!mails[static_cast<size_t>(row)]) continue;
    Mail& m = *mails[static_cast<size_t>(row)];
    m.itemData = row + 1;
    // The mail's index comes from its address within the folder's vector.
    mailOfItemData_[m.itemData] = static_cast<size_t>(&m - listFolder_->mails.data());
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = m.itemData;
    SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

Mail* App::MailOfItemData(LPARAM data) {
  if (!listFolder_) return nullptr;
  const auto it = mailOfItemData_.find(data);
  // An unknown number, or an index past the folder's mails, gives null.
  if (it == mailOfItemData_.end() || it->second >= listFolder_->mails.size()) return nullptr;
  return &listFolder_->mails[it->second];
}

Mail* App::MailOfRow(int row) {
  if (!list_ || row < 0) return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return MailOfItemData(item.lParam);
}

int App::FocusedRow() const { return list_ ? ListView_GetNextItem(list_, -1, LVNI_FOCUSED) : -1; }

void App::FocusRow(int row) {
  if (!list_ || row < 0 || row >= ListView_GetItemCount(list_)) return;
  // All selected rows are cleared first, so only the target row is left selected.
  for (int sel = ListView_GetNextItem(list_, -1, LVNI_SELECTED); sel >= 0;
       sel = ListView_GetNextItem(list_, sel, LVNI_SELECTED))
    ListView_SetItemState(list_, sel, 0, LVIS_SELECTED);
  const int focused = FocusedRow();
  if (focused >= 0 && focused != row) ListView_SetItemState(list_, focused, 0, LVIS_FOCUSED);
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list_, row, FALSE);
}

void App::ShowMail(int row) {
  Mail* m = MailOfRow(row);
  if (!m) return;
  // Each label keeps its caption in front of the value, which TextAfterLabel on the reading side
  // cuts off.
  if (dateLabel_) SetWindowTextA(dateLabel_, (texts_.sentDate + m->dateHeader).c_str());
  // An empty subject shows the non-title text instead.
  if (subjectLabel_)
    SetWindowTextA(subjectLabel_, (texts_.subject + (m->subject.empty() ? texts_.nonTitle : m->subject)).c_str());
  if (fromLabel_) SetWindowTextA(fromLabel_, (texts_.from + m->from).c_str());
  if (body_) SetWindowTextA(body_, store_->ReadBody(*listFolder_, *m).c_str());
  // Showing a mail marks it read and its folder's index dirty, and redraws the row so that its
  // unread mark goes.
  if (!m->read) {
    m->read = true;
    listFolder_->indexDirty = true;
    ListView_RedrawItems(list_, row, row);
    if (labelCounts_) UpdateLabels();
  }
}

void App::ClearHeader() {
  if (dateLabel_) SetWindowTextA(dateLabel_, texts_.sentDate.c_str());
  if (subjectLabel_) SetWindowTextA(subjectLabel_, texts_.subject.c_str());
  if (fromLabel_) SetWindowTextA(fromLabel_, texts_.from.c_str());
  if (body_) SetWindowTextA(body_, "");
}

void App::OnListNotify(NMHDR* header, LRESULT* result) {
  *result = 0;
  switch (header->code) {
    case LVN_GETDISPINFOA:
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
      // Only requests for text that come with a buffer are answered.
      if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
      Mail* m = MailOfItemData(info->item.lParam);
      // The item data is tried first; the row is the fallback when the data names no mail.
      if (!m) m = MailOfRow(info->item.iItem);
      dispText_.clear();
      if (m) {
        switch (info->item.iSubItem) {
          case 0: dispText_ = m->read ? "" : "*"; break;
          case 1: dispText_ = m->subject; break;
          case 2: dispText_ = m->from; break;
          case 3: dispText_ = m->listDate; break;
          case 4: dispText_ = std::to_string(m->size); break;
          default: break;
        }
      }
      if (header->code == LVN_GETDISPINFOA) {
        // lstrcpynA cuts the text to cchTextMax - 1 bytes and always ends it with a zero.
        lstrcpynA(info->item.pszText, dispText_.c_str(), info->item.cchTextMax);
      } else {
        auto* wide = reinterpret_cast<NMLVDISPINFOW*>(header);
        // The W form gets the text converted from the ANSI code page. A failed conversion gives an
        // empty text, and the last character is always a zero.
        const int n = MultiByteToWideChar(CP_ACP, 0, dispText_.c_str(), -1, wide->item.pszText, wide->item.cchTextMax);
        if (n == 0) wide->item.pszText[0] = 0;
        wide->item.pszText[wide->item.cchTextMax - 1] = 0;
      }
      return;
    }
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (!(change->uChanged & LVIF_STATE)) return;
      // Only a change of the focus bit counts: gaining focus shows the mail, and losing it clears
      // the header unless another row has the focus.
      const bool gained = (change->uNewState & LVIS_FOCUSED) && !(change->uOldState & LVIS_FOCUSED);
      const bool lost = !(change->uNewState & LVIS_FOCUSED) && (change->uOldState & LVIS_FOCUSED);
      if (gained && change->iItem >= 0) ShowMail(change->iItem);
      else if (lost && FocusedRow() < 0) ClearHeader();
      return;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
      // Clicking the sorted column again reverses its order; any other column sorts ascending.
      SortList(column, column == sortColumn_ ? !sortAscending_ : true);
      return;
    }
    default:
      return;
  }
}

void App::RecordCommand(int id, bool posted) {
  ++commandCounts_[id];
  // "sent" means another thread or process sent the command, "posted" means it came through the
  // frame's queue, and anything else is "local".
  const char* via = InSendMessage() ? "sent" : (posted ? "posted" : "local");
  // Ctrl counts as held when the keyboard has it down now (a program pressing it for a command it sends
  // us) or when the input that led here had it down.
  commandLog_.push_back({id, via, GetAsyncKeyState(VK_CONTROL) < 0 || GetKeyState(VK_CONTROL) < 0});
  // The log is trimmed from the front to kLogLimit entries.
  if (commandLog_.size() > kLogLimit) commandLog_.erase(commandLog_.begin());
}

void App::OnCommand(int id) {
  switch (id) {
    case kCmdUnreadJump: UnreadJump(); break;
    case kCmdPreEdit: store_->FlushAllIndexes(); break;  // what other programs read must be on disk now
    case kCmdRebuildIndex: RebuildShown(); break;
    case kCmdReorganise: ReorganiseShown(); break;
    case kCmdPreferences:
      // Opened from the message loop, so that a sender of the command does not wait for the dialog.
      if (!preferencesPending_) {
        preferencesPending_ = true;
        if (preferencesDelayMs_) SetTimer(frame_, kTimerPreferences, preferencesDelayMs_, nullptr);
        else PostMessageA(frame_, kMsgPreferences, 0, 0);
      }
      break;
    case kCmdTransfer: StartTransfer(2000); break;
    case kCmdSearch: OpenSearch(""); break;
    case kCmdExit: DestroyWindow(frame_); break;
    default: break;  // kCmdCheckMail and the others are only counted
  }
}

void App::UnreadJump() {
  if (!shownFolder_ || !list_) return;
  // A pending fill runs first, so the rows searched belong to the shown folder.
  if (fillPending_) FillList();
  const int count = ListView_GetItemCount(list_);
  // The search starts after the focused row, or at row 0 when no row is focused (-1 + 1).
  for (int row = FocusedRow() + 1; row < count; ++row) {
    Mail* m = MailOfRow(row);
    if (m && !m->read) {
      FocusRow(row);
      return;
    }
  }
  // On to the next folder of the mailbox that has unread mail.
  std::vector<Folder*> folders;
  // Folders in tree order: each folder, then its subfolders.
  const std::function<void(std::vector<std::unique_ptr<Folder>>&)> flatten =
      [&](std::vector<std::unique_ptr<Folder>>& list) {
        for (auto& f : list) {
          folders.push_back(f.get());
          flatten(f->children);
        }
      };
  flatten(shownAccount_->folders);
  auto it = std::find(folders.begin(), folders.end(), shownFolder_);
  if (it == folders.end()) return;
  // The first later folder with unread mail is selected and its first unread row focused. The jump
  // stops at that folder even if no row is found.
  for (++it; it != folders.end(); ++it) {
    Folder* f = *it;
    if (std::none_of(f->mails.begin(), f->mails.end(), [](const Mail& m) { return !m.read; })) continue;
    if (HTREEITEM item = FindItemOfFolder(f)) SelectOwn(item);
    if (fillPending_) FillList();  // the command finishes its own work
    const int n = ListView_GetItemCount(list_);
    for (int row = 0; row < n; ++row) {
      Mail* m = MailOfRow(row);
      if (m && !m->read) {
        FocusRow(row);
        return;
      }
    }
    return;
  }
  // No later folder has unread mail, so a beep sounds.
  MessageBeep(MB_OK);
}

void App::RebuildShown() {
  if (!shownFolder_) return;
  // The mailbox file is released before the store rewrites it.
  heldMailbox_ = OwnedHandle();
  store_->Rebuild(*shownFolder_);
  FillList();
}

void App::ReorganiseShown() {
  if (!shownFolder_) return;
  heldMailbox_ = OwnedHandle();
  store_->Reorganise(*shownFolder_);
  FillList();
}

bool App::DeleteRow(int row) {
  Mail* m = MailOfRow(row);
  if (!m || !listFolder_) return false;
  const size_t index = static_cast<size_t>(m - listFolder_->mails.data());
  heldMailbox_ = OwnedHandle();  // the host lets go of the file it rewrites itself
  const bool ok = store_->DeleteMail(*listAccount_, *listFolder_, index);
  FillList();
  return ok;
}

// ---- Other windows ---------------------------------------------------------------------------------------

void App::OpenPreferences() {
  if (preferences_) {
    // A dialog already up is brought forward instead of a second one; this can happen while its
    // modal loop runs.
    SetForegroundWindow(preferences_);
    return;
  }
  // An empty template: the controls are made in WM_INITDIALOG, the third page's only when it is first shown.
  struct alignas(4) Template {
    // A DWORD-aligned header followed by zero menu, class and title words: no menu, the standard
    // class and an empty title.
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } tmpl{};
  tmpl.dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
  tmpl.dialog.cx = 280;
  tmpl.dialog.cy = 190;
  ++preferencesOpened_;
  // Modal: the call returns when the dialog ends. WM_INITDIALOG sets preferences_ and WM_DESTROY
  // clears it.
  DialogBoxIndirectParamA(instance_, &tmpl.dialog, frame_, PreferencesProc, 0);
}

INT_PTR App::PreferencesMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      preferences_ = hwnd;
      SetWindowTextA(hwnd, texts_.preferences.c_str());
      RECT rc;
      GetClientRect(hwnd, &rc);
      tab_ = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 8, 8, rc.right - 16,
                             rc.bottom - 52, hwnd, reinterpret_cast<HMENU>(kIdTab), instance_, nullptr);
      SetFont(tab_, font_);
      for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(texts_.pageNames[i].c_str());
        SendMessageA(tab_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
      }
      const auto button = [&](const std::string& text, int id, int x) {
        HWND b = CreateWindowExA(0, "BUTTON", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                 x, rc.bottom - 36, 88, 26, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance_, nullptr);
        SetFont(b, font_);
      };
      button(texts_.ok, IDOK, rc.right - 192);
      button(texts_.cancel, IDCANCEL, rc.right - 96);
      // Each opening forgets the controls of the last one, so the pages make their controls again.
      for (auto& p : pages_) p.clear();
      std::fill(std::begin(pageCreated_), std::end(pageCreated_), false);
      page_ = 0;
      ShowPreferencesPage(0);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == tab_ && header->code == TCN_SELCHANGE)
        ShowPreferencesPage(static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0)));
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // While the mail-check page's controls have not come yet, neither button reads as checked
        // and the setting stays as it was.
        if (pageCreated_[2]) {
          if (IsDlgButtonChecked(hwnd, kIdEvery) == BST_CHECKED) checkEvery_ = true;
          else if (IsDlgButtonChecked(hwnd, kIdNever) == BST_CHECKED) checkEvery_ = false;
        }
        ++preferencesAccepted_;
        EndDialog(hwnd, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wParam != kTimerPreferencesPage) return FALSE;
      KillTimer(hwnd, kTimerPreferencesPage);
      // The late controls are made now, and shown only if that page is still the current one.
      MakePreferencesPage(2);
      if (page_ == 2) ShowPreferencesPage(2);
      return TRUE;
    case WM_DESTROY:
      preferences_ = nullptr;
      tab_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

void App::ShowPreferencesPage(int page) {
  if (!preferences_ || page < 0 || page > 3) return;
  // The page being left is hidden first.
  for (HWND h : pages_[page_]) ShowWindow(h, SW_HIDE);
  page_ = page;
  if (!pageCreated_[page]) {
    pageCreated_[page] = true;
    // A slow host makes the mail-check page's controls a while after the page shows.
    if (page == 2 && preferencesDelayMs_) SetTimer(preferences_, kTimerPreferencesPage, preferencesDelayMs_, nullptr);
    else MakePreferencesPage(page);
  }
  for (HWND h : pages_[page]) ShowWindow(h, SW_SHOW);
}

void App::MakePreferencesPage(int page) {
  RECT area;
  GetClientRect(tab_, &area);
  // The tab's display area in tab coordinates, moved by the tab's 8,8 offset into dialog
  // coordinates.
  TabCtrl_AdjustRect(tab_, FALSE, &area);
  OffsetRect(&area, 8, 8);
  const int x = area.left + 12, y = area.top + 12;
  const auto add = [&](const char* cls, const std::string& text, DWORD style, int id, int dx, int dy, int w, int h) {
    HWND c = CreateWindowExA(0, cls, text.c_str(), WS_CHILD | style, x + dx, y + dy, w, h, preferences_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SetFont(c, font_);
    pages_[page].push_back(c);
    return c;
  };
  if (page == 2) {
    // The mail-check choice; made only now, as the real dialog does.
    HWND every = add("BUTTON", texts_.every, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kIdEvery, 0, 0, 150, 20);
    add("EDIT", "10", ES_NUMBER | WS_BORDER | WS_TABSTOP, kIdMinutes, 156, 0, 40, 20);
    add("STATIC", texts_.everyMinutes, SS_LEFT, 0, 202, 2, 80, 18);
    HWND never = add("BUTTON", texts_.never, BS_AUTORADIOBUTTON | WS_TABSTOP, kIdNever, 0, 28, 150, 20);
    // The radio buttons start from the current setting.
    SendMessageA(checkEvery_ ? every : never, BM_SETCHECK, BST_CHECKED, 0);
  } else {
    add("STATIC", texts_.pageNames[page], SS_LEFT, 0, 0, 0, 240, 18);
    add("BUTTON", texts_.pageNames[page], BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 26, 240, 20);
  }
  // The page's controls must lie above the tab control, which is drawn first.
  SetWindowPos(tab_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void App::ShowOwnMessageBox() {
  // A second request while the box is up is ignored; MessageBoxA runs its own loop, in which such
  // a request can arrive.
  if (boxShown_) return;
  boxShown_ = true;
  ++boxesShown_;
  // Owned by the main window, which it disables while it is up, as the host's own boxes do.
  MessageBoxA(frame_, boxText_.c_str(), "HostSim", MB_OK | MB_ICONINFORMATION);
  boxShown_ = false;
}

namespace {

BOOL CALLBACK FindOwnBox(HWND hwnd, LPARAM lParam) {
  auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(lParam);  // owner, box
  char cls[32] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  // A system dialog (#32770) owned by the frame, visible and captioned "HostSim". Returning FALSE
  // stops the enumeration.
  if (std::strcmp(cls, "#32770") == 0 && GetWindow(hwnd, GW_OWNER) == found->first && IsWindowVisible(hwnd)) {
    char caption[32] = {};
    GetWindowTextA(hwnd, caption, sizeof caption);
    if (std::strcmp(caption, "HostSim") == 0) {
      found->second = hwnd;
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

bool App::CloseOwnMessageBox() {
  std::pair<HWND, HWND> found{frame_, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindOwnBox, reinterpret_cast<LPARAM>(&found));
  if (!found.second) return false;
  // Posting IDOK ends the box as its button would; this returns before the box has closed.
  PostMessageA(found.second, WM_COMMAND, IDOK, 0);
  return true;
}

void App::StartTransfer(UINT durationMs) {
  // There is one sink window per transfer. Starting again only resets the timer and is not counted
  // again.
  if (!sink_) {
    // The window the system's socket layer makes while asynchronous sockets are open.
    sink_ = CreateWindowExA(0, kSinkClass, "Socket Notification Sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            instance_, nullptr);
    ++transfers_;
  }
  // A duration of 0 keeps the transfer going until StopTransfer.
  if (durationMs) SetTimer(frame_, kTimerTransfer, durationMs, nullptr);
  else KillTimer(frame_, kTimerTransfer);
}

void App::StopTransfer() {
  if (frame_) KillTimer(frame_, kTimerTransfer);
  if (sink_) DestroyWindow(sink_);
  sink_ = nullptr;
}

void App::OpenSearch(const std::string& text) {
  // The search window is made once; its WM_CREATE makes searchList_.
  if (!search_) {
    search_ = CreateWindowExA(0, kSearchClass, texts_.searchResult.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              options_.x + 120, options_.y + 120, 560, 320, frame_, nullptr, instance_, nullptr);
  }
  if (!searchList_) return;
  ListView_DeleteAllItems(searchList_);
  if (!shownFolder_) return;
  int row = 0;
  for (const Mail& m : shownFolder_->mails) {
    // An empty text lists every mail; otherwise only subjects that contain it, compared byte for
    // byte.
    if (!text.empty() && m.subject.find(text) == std::string::npos) continue;
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(m.subject.c_str());
    // Rows are added in folder order, and the date goes into sub-item 1 of the same row.
    SendMessageA(searchList_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(m.listDate.c_str());
    SendMessageA(searchList_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
    ++row;
  }
}

void App::CloseSearch() {
  if (search_) DestroyWindow(search_);
}

LRESULT App::SearchMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      searchList_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 0, 0, hwnd,
                                    nullptr, instance_, nullptr);
      SetFont(searchList_, font_);
      const std::pair<const std::string*, int> columns[] = {{&texts_.columnSubject, 330}, {&texts_.columnDate, 150}};
      int i = 0;
      for (const auto& [text, width] : columns) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = width;
        col.pszText = const_cast<char*>(text->c_str());
        SendMessageA(searchList_, LVM_INSERTCOLUMNA, i++, reinterpret_cast<LPARAM>(&col));
      }
      return 0;
    }
    case WM_SIZE:
      // The result list fills the window's client area.
      if (searchList_) MoveWindow(searchList_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      // Cleared so that OpenSearch makes a new window next time.
      search_ = nullptr;
      searchList_ = nullptr;
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void App::RecordKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN &&
      msg.message != WM_SYSKEYUP)
    return;
  keyLog_.push_back({msg.message, msg.wParam, RoleOf(msg.hwnd)});
  if (keyLog_.size() > kLogLimit) keyLog_.erase(keyLog_.begin());
}

std::string App::RoleOf(HWND hwnd) const {
  // Null handles are skipped, so a missing control never matches.
  const std::pair<HWND, const char*> roles[] = {
      {frame_, "main"},       {tree_, "tree"},         {list_, "list"},          {body_, "body"},
      {toolbar1_, "toolbar"}, {toolbar2_, "toolbar2"}, {mdiChild_, "mdi"},       {mdiClient_, "mdiclient"},
      {search_, "search"},    {searchList_, "search"}, {preferences_, "preferences"}};
  for (const auto& [h, name] : roles)
    if (h && h == hwnd) return name;
  // Any window inside the Preferences dialog counts as preferences.
  if (preferences_ && IsChild(preferences_, hwnd)) return "preferences";
  return "other";
}

}  // namespace hostsim
