// TRetracerForm: creation and close, settings, the About box, message boxes, the error display, the window's
// layout and menus, the poll timer, attaching to the host and docking beside it, the dispatch of the hook
// library's reports, and the buttons and menus of the history.
#include "app/main_form_win.h"

#include <commctrl.h>

#include <cstdlib>
#include <ctime>

#include "app/help_win.h"
#include "app/version_info_win.h"
#include "core/code_page.h"
#include "core/file_ops.h"
#include "core/host_labels.h"
#include "core/text.h"
#include "host/list_date_win.h"
#include "host/readers.h"
#include "mailbox/exchange.h"
#include "resources/resource_ids.h"
#include "win/strings.h"

namespace retracer {
namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr int kDesignWidth = 176;
constexpr int kDesignHeight = 192;
constexpr int kMemoLines = 51;
// Attaching waits for the host to be ready for input; a host that stays busy this long is tried again at a
// later tick instead of freezing this program.
constexpr DWORD kInputIdleMs = 30000;

// Images of the shared image list.
enum Image {
  imgAddBookmark = 0, imgEditBookmark = 1, imgFolder = 2, imgFolderOpen = 3, imgMail = 4,
  imgPreferences = 7, imgReferenceJump = 8, imgUndo = 9, imgHelp = 10, imgAbout = 11, imgExit = 12,
  imgUnreadJump = 13, imgJumpToMarked = 14, imgDateCorrection = 15, imgCorrectThreading = 16,
  imgEditProperty = 17,
};

TimeZoneInfo ReadTimeZone() {
  TIME_ZONE_INFORMATION tzi{};
  GetTimeZoneInformation(&tzi);
  auto rule = [](const SYSTEMTIME& s) {
    return TransitionRule{s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds};
  };
  TimeZoneInfo z;
  z.bias = tzi.Bias;
  z.standardDate = rule(tzi.StandardDate);
  z.standardBias = tzi.StandardBias;
  z.daylightDate = rule(tzi.DaylightDate);
  z.daylightBias = tzi.DaylightBias;
  return z;
}

std::string ProgramPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

std::string Res(unsigned id) { return win::LoadResString(id); }

HWND H(WindowHandle h) { return reinterpret_cast<HWND>(h); }

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

win::MenuItem Item(const char* name, const std::string& caption, int image, std::function<void(win::MenuItem&)> onClick) {
  win::MenuItem item;
  item.name = name;
  item.caption = caption;
  item.image = image;
  item.onClick = std::move(onClick);
  return item;
}

win::MenuItem Separator(const char* name) {
  win::MenuItem item;
  item.name = name;
  item.caption = "-";
  return item;
}

}  // namespace

// The grip: a strip in the caption colour that drags the window and opens the program's menu.
class TRetracerForm::Panel : public win::Window {
 public:
  explicit Panel(TRetracerForm& form) : form_(form) {}
  COLORREF colour = GetSysColor(COLOR_ACTIVECAPTION);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd(), &ps);
        RECT r;
        GetClientRect(hwnd(), &r);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd(), &ps);
        return 0;
      }
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        form_.SystemPanelMouseDown(msg == WM_LBUTTONDOWN ? 0 : 1,
                                   POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
      case WM_RBUTTONUP: {
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(hwnd(), &p);
        form_.PopupMenuAt(form_.SystemPopupMenu, p);
        return 0;
      }
      default: return Default(msg, wParam, lParam);
    }
  }

 private:
  TRetracerForm& form_;
};

TRetracerForm::TRetracerForm(HWND owner, bool debugMode)
    : owner_(owner),
      FDebugMode(debugMode),
      FHostView(FHost, FRemoteMemory, [] { win::ProcessMessages(); }),
      FNavigator(FHostView, *this),
      FMailboxEditor(*this) {}

TRetracerForm::~TRetracerForm() = default;

bool TRetracerForm::CreateForm() {
  // A borderless popup whose client area is the design size; FormCreate moves it out of sight.
  if (!Create(kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, CW_USEDEFAULT, CW_USEDEFAULT, kDesignWidth,
              kDesignHeight, owner_, nullptr))
    return false;
  CreateControls();
  CreateMenus();
  FormCreate();
  return !FCreateFailed;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown

void TRetracerForm::FormCreate() {
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^ GetTickCount());
  FTimeZone = ReadTimeZone();
  FListDateLocale = ReadUserListDateLocale();
  LoadSettings();
  RecoverInterruptedExchanges();
  if (BindHookLibrary()) {
    FCreateFailed = true;  // the program ends: nothing is saved, no hook is installed
    return;
  }
  FFirstPaint = true;
  FModalActive = false;
  FAttached = false;
  FHost.Clear();
  FNavigator.history().Reset();
  FHookMsg = RegisterWindowMessageA(FHookLibrary.GetHookMsgString().c_str());

  const HINSTANCE instance = GetModuleHandleA(nullptr);
  FBitmapArrowRight.reset(LoadBitmapA(instance, "BitmapArrowRight"));
  FBitmapArrowDown.reset(LoadBitmapA(instance, "BitmapArrowDown"));
  FBitmapThreadReady.reset(LoadBitmapA(instance, "BitmapThreadReady"));
  FBitmapThreadEmpty.reset(LoadBitmapA(instance, "BitmapThreadEmpty"));
  NextButton.SetGlyph(FBitmapArrowRight.get());
  ThreadButton.SetGlyph(FBitmapThreadEmpty.get());

  ApplyButtonLayout();
  // Remember the free position, then wait out of sight above the screen until the host is found.
  RECT r;
  GetWindowRect(hwnd(), &r);
  FFreePosition = {r.left, r.top};
  SetLeftTop(0, -(r.bottom - r.top));
  SetTimer(hwnd(), kPollTimer, 1000, nullptr);
}

bool TRetracerForm::BindHookLibrary() {
  switch (FHookLibrary.Bind("OVERHEAR.DLL")) {
    case BoundHookLibrary::BindResult::LibraryMissing:
      ShowMessageBox(Res(IDS_NO_HOOK_LIBRARY), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
      return true;
    case BoundHookLibrary::BindResult::ExportMissing:
      ShowMessageBox(Res(IDS_NO_HOOK_EXPORTS), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
      return true;
    case BoundHookLibrary::BindResult::Bound: break;
  }
  FRemoteMemory = RemoteMemoryFunctions{};
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  FKernel.reset(LoadLibraryA("Kernel32.dll"));
  if (!FKernel) {
    ShowMessageBox(Res(IDS_NO_KERNEL32), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
    return true;
  }
  FRemoteMemory.VirtualAllocEx = reinterpret_cast<RemoteMemoryFunctions::AllocFn>(
      reinterpret_cast<void*>(GetProcAddress(FKernel.get(), "VirtualAllocEx")));
  FRemoteMemory.VirtualFreeEx = reinterpret_cast<RemoteMemoryFunctions::FreeFn>(
      reinterpret_cast<void*>(GetProcAddress(FKernel.get(), "VirtualFreeEx")));
  return false;
}

void TRetracerForm::UnloadLibraries() {
  FHookLibrary.Unload();
  FRemoteMemory = RemoteMemoryFunctions{};
  FKernel.reset();
}

void TRetracerForm::FormCloseQuery() {
  KillTimer(hwnd(), kPollTimer);
  if (FHookLibrary.IsBound()) FHookLibrary.UnhookDLL();
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    ShowErrorDisplay(e.what());  // the close goes on: the settings cannot be kept anyway
  }
  UnloadLibraries();
  help::Quit(hwnd());
}

LRESULT TRetracerForm::HandleShutdownQuery(WPARAM) {
  FormCloseQuery();
  PostQuitMessage(0);
  return 1;
}

void TRetracerForm::QuitButtonClick() { PostMessageA(hwnd(), WM_CLOSE, 0, 0); }

void TRetracerForm::AboutPopupClick() {
  const std::string own = TVerInfo(ProgramPath()).ProductVersion();
  const std::string hook = TVerInfo(help::ProgramFolder() + "OVERHEAR.DLL").ProductVersion();
  if (own.empty() || hook.empty()) {
    ShowMessageBox(Res(IDS_NO_VERSION_INFO), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
    return;
  }
  const std::string text = FormatText(Res(IDS_ABOUT_TEXT), {own, hook});
  if (ShowMessageBox(text, Res(IDS_VERSION_CAPTION), 0, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  if (!help::OpenDocument()) ShowMessageBox(Res(IDS_NO_DOCUMENTS), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
}

int TRetracerForm::ShowMessageBox(const std::string& text, const std::string& caption, int helpContext,
                                  UINT flags) {
  const bool wasModal = FModalActive;
  FModalActive = true;
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  if (helpContext > 0) flags |= MB_HELP;
  FHelpContext = helpContext;
  const int result = MessageBoxA(hwnd(), text.c_str(), caption.c_str(), flags);
  FHelpContext = 0;
  SetCursor(cursor);
  FModalActive = wasModal;
  if (hwnd()) SetFocus(hwnd());
  return result;
}

void TRetracerForm::ShowErrorDisplay(const std::string& text) {
  FModalActive = true;
  char title[MAX_PATH] = "RETRACER";
  GetWindowTextA(owner_, title, sizeof title);
  MessageBoxA(hwnd(), text.c_str(), title, MB_OK | MB_ICONSTOP);
  FModalActive = false;
}

// ---------------------------------------------------------------------------------------------------------
// Settings

std::string TRetracerForm::SettingsPath() const { return fs::ChangeExtension(ProgramPath(), ".ini"); }

std::string TRetracerForm::RunningVersionText() const {
  const TVerInfo info(ProgramPath());
  return VersionText(std::atoi(info.FileVersionPart(0).c_str()), std::atoi(info.FileVersionPart(1).c_str()),
                     std::atoi(info.FileVersionPart(2).c_str()), std::atoi(info.FileVersionPart(3).c_str()));
}

void TRetracerForm::LoadSettings() {
  const std::string path = SettingsPath();
  IniFile ini;
  try {
    ini = LoadIniFile(path);
  } catch (const std::exception& e) {
    // An existing file that cannot be read is never written over: the program runs on the defaults.
    ShowErrorDisplay(e.what());
    FSettingsLoaded = false;
    ApplyButtonLayout();
    return;
  }
  SettingsUpgradeContext context;
  context.zone = FTimeZone;
  context.parseListDate = [this](std::string_view text) { return ParseListDate(text, FListDateLocale); };
  ReadSettings(ini, context, FSettings, FBookmarks);
  FSettingsLoaded = true;
  SetLeftTop(FSettings.PosX, FSettings.PosY);
  try {
    StoreIniFile(path, ini);
  } catch (const std::exception& e) {
    ShowErrorDisplay(e.what());  // the program goes on with its settings in memory
  }
  ApplyButtonLayout();
  LanguageCleanUp();
}

void TRetracerForm::SaveSettings() {
  DisableButtons();
  if (!FSettingsLoaded) return;
  const std::string path = SettingsPath();
  IniFile ini = LoadIniFile(path);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd(), &placement);
  WriteSettings(ini, FSettings, FBookmarks, RunningVersionText(), placement.rcNormalPosition.left,
                placement.rcNormalPosition.top);
  StoreIniFile(path, ini);
}

void TRetracerForm::LanguageCleanUp() {
  const std::string languageFile = help::ProgramFolder() + "retracer.en";
  if (fs::IsFile(languageFile)) fs::Remove(languageFile);
}

// ---------------------------------------------------------------------------------------------------------
// Layout and menus

void TRetracerForm::CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  FTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, instance,
                             nullptr);
  SystemPanel = std::make_unique<Panel>(*this);
  SystemPanel->Create("TRetracerPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 10, 25, hwnd(), nullptr);

  FBitmapArrowLeft.reset(LoadBitmapA(instance, "BitmapArrowLeft"));
  FBitmapBookmark.reset(LoadBitmapA(instance, "BitmapBookmark"));
  struct {
    win::FlatButton& button;
    int left;
    const char* hint;
  } buttons[] = {{BackButton, 10, "Back"}, {NextButton, 36, "Next"}, {MarkButton, 62, "BookMark"},
                 {ThreadButton, 88, "Thread Repair"}};
  for (auto& b : buttons) {
    b.button.CreateButton(hwnd(), b.left, 0, 26, 26, FTooltip);
    b.button.SetHint(b.hint);
    b.button.SetEnabled(false);
  }
  BackButton.SetGlyph(FBitmapArrowLeft.get());
  MarkButton.SetGlyph(FBitmapBookmark.get());
  BackButton.onClick = [this] { FNavigator.BackButtonClick(); };
  BackButton.onMouseUp = [this](int button, POINT p) { BackButtonMouseUp(button, p); };
  NextButton.onClick = [this] { FNavigator.NextButtonClick(FNextMode); };
  NextButton.onMouseUp = [this](int button, POINT p) { NextButtonMouseUp(button, p); };
  MarkButton.onMouseUp = [this](int button, POINT p) { MarkButtonMouseUp(button, p); };
  ThreadButton.onMouseUp = [this](int button, POINT p) {
    if (button == 1) PopupMenuAt(ThreadPopup, p);
  };

  HistoryMemo = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL |
                                    ES_AUTOVSCROLL,
                                5, 32, 164, 153, hwnd(), nullptr, instance, nullptr);
  FMemoFont.reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Times New Roman"));
  SendMessageA(HistoryMemo, WM_SETFONT, reinterpret_cast<WPARAM>(FMemoFont.get()), FALSE);

  // The menu pictures: one strip of 16 x 16 images, magenta transparent.
  BookmarkImageList.reset(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 18, 4));
  if (HBITMAP strip = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_MENU_IMAGES))) {
    ImageList_AddMasked(BookmarkImageList.get(), strip, RGB(255, 0, 255));
    DeleteObject(strip);
  }
}

void TRetracerForm::CreateMenus() {
  auto unavailable = [](win::MenuItem item) {
    // Commands whose work is not part of this version yet are shown, but cannot be chosen.
    item.enabled = false;
    return item;
  };
  SystemPopupMenu.items = {
      unavailable(Item("SettingPopup", "Preferences", imgPreferences, nullptr)),
      unavailable(Item("SPopSort", "Edit Bookmark", imgEditBookmark, nullptr)),
      unavailable(Item("ReferencePopup", "Reference Jump", imgReferenceJump, nullptr)),
      Separator("N1"),
      Item("HelpPopup", "Help", imgHelp, [this](win::MenuItem&) { HelpPopupClick(); }),
      Item("AboutPopup", "About \"Retracer\"", imgAbout, [this](win::MenuItem&) { AboutPopupClick(); }),
      Item("QuitPopup", "Exit", imgExit, [this](win::MenuItem&) { QuitButtonClick(); }),
  };

  MarkPopup.items.clear();
  for (int i = 0; i < 10; ++i) {
    win::MenuItem item =
        Item(i == 0 ? "MPop0" : ("Mpop" + std::to_string(i)).c_str(), "", imgMail,
             [this](win::MenuItem& clicked) { MPop0Click(clicked); });
    item.tag = i;
    item.visible = false;
    MarkPopup.items.push_back(std::move(item));
  }
  MarkPopup.items.push_back(Separator("N2"));
  MarkPopup.items.push_back(unavailable(Item("MPopReference", "Reference Jump", imgReferenceJump, nullptr)));
  MarkPopup.items.push_back(Item("MPopJump", "Unread Jump", imgUnreadJump, [this](win::MenuItem&) { MPopJumpClick(); }));

  win::MenuItem correct = unavailable(Item("CorrectPopup", Res(IDS_CORRECT_THREADING), imgCorrectThreading, nullptr));
  correct.isDefault = true;
  ThreadPopup.items = {
      correct,
      unavailable(Item("RepairTPop", "Undo while before thread correction", imgUndo,
                       [this](win::MenuItem&) { FMailboxEditor.RepairMbxPopupClick(); })),
      unavailable(Item("JumpTPop", "Jump to the present marking mail", imgJumpToMarked, nullptr)),
      unavailable(Item("DateRepairTPop", "Date Correction", imgDateCorrection, nullptr)),
      unavailable(Item("EditPropTPop", "Edit Mail Property", imgEditProperty, nullptr)),
  };

  BookmarkPopup.items = {
      unavailable(Item("BmPopAdd", "Add Bookmark", imgAddBookmark, nullptr)),
      unavailable(Item("BmPopSort", "Edit Bookmark", imgEditBookmark, nullptr)),
      Separator("N3"),
  };
}

void TRetracerForm::PopupMenuAt(win::PopupMenu& menu, POINT screen) {
  FMenuActive = true;
  menu.Popup(hwnd(), screen, BookmarkImageList.get());
  FMenuActive = false;
  // The menu needed the foreground; the keyboard belongs to the host again.
  if (!FModalActive) ReturnFocusToHost();
}

void TRetracerForm::ApplyButtonLayout() {
  if (!ThreadButton.hwnd()) return;
  ThreadButton.SetVisible(FSettings.UseThreadRepair);
  if (FDebugMode) {
    ShowWindow(HistoryMemo, SW_SHOWNA);
    SetWindowPos(hwnd(), nullptr, 0, 0, kDesignWidth, kDesignHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  ShowWindow(HistoryMemo, SW_HIDE);
  const int width = FSettings.UseThreadRepair ? 88 + 26 : 62 + 26;
  SetWindowPos(hwnd(), nullptr, 0, 0, width, 26, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRetracerForm::FormPaint() {
  if (!FFirstPaint) return;
  SetWindowLongA(hwnd(), GWL_EXSTYLE, GetWindowLongA(hwnd(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  FFirstPaint = false;
  std::string stored;
  try {
    stored = LoadIniFile(SettingsPath()).ReadString(kSettingsSection, "Version", "");
  } catch (const std::exception&) {
  }
  if (stored != RunningVersionText()) help::Contents(hwnd());
}

void TRetracerForm::SetPanelActive(bool active) {
  SystemPanel->colour = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  InvalidateRect(SystemPanel->hwnd(), nullptr, FALSE);
  UpdateWindow(SystemPanel->hwnd());
}

void TRetracerForm::SetLeftTop(int left, int top) {
  SetWindowPos(hwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRetracerForm::ShowForm(bool show) {
  if (show == (IsWindowVisible(hwnd()) != 0)) return;
  ShowWindow(hwnd(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
  // Shown again beside the host (at attach, or with the host restored), it belongs above the host.
  if (show) RaiseToTop();
}

void TRetracerForm::RaiseToTop() {
  // To the top of the ordinary windows, without activation. Through the topmost band and back rather than
  // HWND_TOP: a window the system already counts as the top one is not raised again by HWND_TOP, and where
  // the screen's own stacking has lagged behind (a host window mapped after ours, under Wine) it would stay
  // hidden.
  const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, flags);
  SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

void TRetracerForm::AddLogLine(const std::string& line) {
  if (static_cast<int>(FMemoLines.size()) >= kMemoLines) FMemoLines.pop_front();
  FMemoLines.push_back(line);
  std::string text;
  for (const std::string& l : FMemoLines) text += l + "\r\n";
  SetWindowTextA(HistoryMemo, text.c_str());
  SendMessageA(HistoryMemo, EM_LINESCROLL, 0, static_cast<LPARAM>(FMemoLines.size()));
  UpdateWindow(HistoryMemo);
}

// ---------------------------------------------------------------------------------------------------------
// Poll timer, attach and detach

void TRetracerForm::TimerTimer() {
  if (!FAttached) {
    AttachToHost();
    return;
  }
  if (FHost.MainFrame != 0 && !IsWindow(H(FHost.MainFrame))) DetachFromHost();
  ShowForm(GetHostState() == 1);
}

void TRetracerForm::AttachToHost() {
  FindHostWindows(FHost);
  if (FHost.MainFrame == 0) return;
  if (!HostWindowsComplete(FHost)) {
    FHost.MainFrame = 0;
    return;
  }
  DWORD pid = 0;
  const DWORD hostThread = GetWindowThreadProcessId(H(FHost.MainFrame), &pid);
  win::Handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (process && WaitForInputIdle(process.get(), kInputIdleMs) == WAIT_TIMEOUT) {
    FHost.MainFrame = 0;
    return;
  }
  AttachThreadInput(hostThread, GetCurrentThreadId(), TRUE);
  if (process) WaitForInputIdle(process.get(), kInputIdleMs);
  if (GetHostState() == -1) {
    FHost.MainFrame = 0;
    return;
  }

  FHookLibrary.InitDLL(Handle(hwnd()), FHost.MainFrame, FHost.FolderTree, FHost.MailList, FHost.LastToolbar);
  FHookLibrary.ChangeHookEnable(true);
  FHookLibrary.ChangeKeyScan(FSettings.Keys);
  FHookLibrary.ChangeMouseWheel(FSettings.MouseWheel);
  FAttached = true;

  FUnreadJumpCommand = 128;

  FNavigator.ResetHistory();
  KeepAboveHost();
  if (GetHostState() != 0) {
    ShowForm(true);
    RaiseToTop();  // above the host, which may have come up after this window
    ReturnFocusToHost();
  } else {
    ShowForm(false);
  }
  SetLeftTop(FFreePosition.x, FFreePosition.y);
  DockToHost();
  FTimeZone = ReadTimeZone();
  FListDateLocale = ReadUserListDateLocale();
}

void TRetracerForm::DetachFromHost() {
  FHookLibrary.UnhookDLL();
  FHost.Clear();
  FAttached = false;
  ShowForm(false);
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    ShowErrorDisplay(e.what());
  }
  if (FSettings.AlwaysStay == 1) PostQuitMessage(0);
}

int TRetracerForm::GetHostState() {
  if (!IsWindow(H(FHost.MainFrame))) return -1;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(H(FHost.MainFrame), &wp);
  if (wp.showCmd == SW_HIDE || wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_SHOWMINNOACTIVE) return 0;
  // A minimised window whose placement was not updated yet is minimised all the same.
  if (IsIconic(H(FHost.MainFrame))) return 0;
  return IsWindowVisible(H(FHost.MailList)) ? 1 : 0;
}

void TRetracerForm::DockToHost() {
  if (GetHostState() != 1) return;
  RECT self;
  GetWindowRect(hwnd(), &self);
  const int width = self.right - self.left;
  RECT r;
  switch (FSettings.Position) {
    case 1:
      if (!IsWindow(H(FHost.FirstToolbar))) return;
      GetWindowRect(H(FHost.FirstToolbar), &r);
      SetLeftTop(r.right - width - 35, r.top + 7);
      break;
    case 2:
      if (!IsWindow(H(FHost.MailInfoButton))) return;
      GetWindowRect(H(FHost.MailInfoButton), &r);
      SetLeftTop(r.left - width, r.top);
      break;
    default: break;
  }
}

void TRetracerForm::KeepAboveHost() {
  const HWND front = GetForegroundWindow();
  char title[256] = {};
  GetWindowTextA(front, title, 255);
  const bool searchWindow =
      front && ProcessOf(front) == ProcessOf(H(FHost.MainFrame)) && FHost.MainFrame != 0 &&
      (SystemCodePage().Contains(title, kJaSearchResult) || SystemCodePage().Contains(title, "Search Result"));
  if ((searchWindow || front == hwnd() || (front && front == H(FHost.MainFrame))) && IsWindowVisible(hwnd()))
    RaiseToTop();
}

void TRetracerForm::ReturnFocusToHost() {
  if (GetHostState() == 1) SetForegroundWindow(H(FHost.MainFrame));
}

void TRetracerForm::FormActivate() {
  if (FHost.MainFrame != 0 && !FModalActive && !FMenuActive && IsWindowVisible(hwnd())) {
    SetForegroundWindow(H(FHost.MainFrame));
    KeepAboveHost();
  }
}

void TRetracerForm::ApplicationActivated(bool active) {
  if (active) {
    FormActivate();
  } else {
    KeepAboveHost();
  }
}

void TRetracerForm::SystemPanelMouseDown(int button, POINT client) {
  if (button == 0 && !FSettings.Lock) {
    ReleaseCapture();
    SendMessageA(hwnd(), WM_SYSCOMMAND, 0xF012, MAKELPARAM(client.x, client.y));
  }
  ReturnFocusToHost();
}

// ---------------------------------------------------------------------------------------------------------
// Dispatch of the hook library's reports

bool TRetracerForm::HandleAppMessage(const MSG& msg) {
  if (FHookMsg == 0 || msg.message != FHookMsg) return false;
  retracer::HandleHookMessage(*this, static_cast<int32_t>(msg.wParam), static_cast<uint32_t>(msg.lParam));
  return true;
}

// The menu item that makes a key command available, or nullptr for the commands that have none.
win::MenuItem* TRetracerForm::CommandItem(TKeyCommand command) {
  switch (command) {
    case kcReferenceJump: return SystemPopupMenu.Find("ReferencePopup");
    case kcAddBookmark: return BookmarkPopup.Find("BmPopAdd");
    case kcEditBookmark: return BookmarkPopup.Find("BmPopSort");
    default: return nullptr;
  }
}

bool TRetracerForm::CommandAvailable(TKeyCommand command) {
  switch (command) {
    case kcBack: return BackButton.enabled();
    case kcNext: return NextButton.enabled();
    case kcThreadCorrection: return ThreadButton.visible() && ThreadButton.enabled() && ThreadButton.onClick;
    case kcHelp: return true;
    default: {
      const win::MenuItem* item = CommandItem(command);
      return item && item->enabled && item->onClick;
    }
  }
}

void TRetracerForm::RunCommand(TKeyCommand command) {
  switch (command) {
    case kcBack: FNavigator.BackButtonClick(); break;
    case kcNext: FNavigator.NextButtonClick(FNextMode); break;
    case kcThreadCorrection: ThreadButton.onClick(); break;
    case kcHelp: HelpPopupClick(); break;
    default:
      if (win::MenuItem* item = CommandItem(command)) item->onClick(*item);
      break;
  }
}

void TRetracerForm::HelpPopupClick() {
  if (!help::Finder(hwnd())) ShowMessageBox(Res(IDS_NO_DOCUMENTS), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
}

void TRetracerForm::HandleHelpKey() {
  if (FHelpContext != 0) help::Topic(hwnd(), FHelpContext);
}

// ---------------------------------------------------------------------------------------------------------
// History buttons and menus

void TRetracerForm::BackButtonMouseUp(int button, POINT screen) {
  if (button == 1) ShowHistoryMenu(true, screen);
}

void TRetracerForm::NextButtonMouseUp(int button, POINT screen) {
  if (button == 1) ShowHistoryMenu(false, screen);
}

void TRetracerForm::MarkButtonMouseUp(int, POINT screen) { PopupMenuAt(BookmarkPopup, screen); }

void TRetracerForm::ShowHistoryMenu(bool back, POINT) {
  MarkPopup.Find("MPopReference")->visible = back;
  MarkPopup.Find("MPopJump")->visible = !back;
  for (int i = 0; i < 10; ++i) MarkPopup.items[static_cast<size_t>(i)].visible = false;
  const auto entries = back ? FNavigator.history().BackMenu(GetFocusedMailIndex(FHostView) >= 0)
                            : FNavigator.history().NextMenu();
  for (size_t i = 0; i < entries.size(); ++i) {
    win::MenuItem& item = MarkPopup.items[i];
    item.caption = win::MenuText(entries[i].caption);
    item.tag = entries[i].tag;
    item.image = imgMail;
    item.visible = true;
    item.isDefault = i == 0;
  }
  const bool any = !entries.empty();
  MarkPopup.Find("N2")->visible = any;
  MarkPopup.Find("MPopJump")->isDefault = !back && !any;
  if (back) MarkPopup.Find("MPopReference")->enabled = false;  // enabled once the reference jump lands
  POINT cursor;
  GetCursorPos(&cursor);
  PopupMenuAt(MarkPopup, cursor);
}

void TRetracerForm::MPop0Click(win::MenuItem& item) {
  if (item.image == imgFolder || item.image == imgFolderOpen) return;
  if (item.tag >= 1000 && item.tag <= 2999) FNavigator.HistoryMenuClick(item.tag, FNextMode);
}

void TRetracerForm::MPopJumpClick() {
  if (FHost.MainFrame == 0) return;
  if (FSettings.NoScroll == 1) keybd_event(VK_CONTROL, 0, 0, 0);
  SendMessageA(H(FHost.MainFrame), WM_COMMAND, FUnreadJumpCommand, 0);
  if (FSettings.NoScroll == 1) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

void TRetracerForm::UpdateButtons() {
  const History& h = FNavigator.history();
  BackButton.SetEnabled(h.BackEnabled());
  NextButton.SetEnabled(true);
  if (!h.HasNext()) {
    FNextMode = false;
    if (NextButton.hint() != "UnreadJump") {
      NextButton.SetGlyph(FBitmapArrowDown.get());
      NextButton.SetHint("UnreadJump");
    }
  } else {
    FNextMode = true;
    if (NextButton.hint() != "Next") {
      NextButton.SetGlyph(FBitmapArrowRight.get());
      NextButton.SetHint("Next");
    }
  }
  MarkButton.SetEnabled(true);
  win::MenuItem* correct = ThreadPopup.Find("CorrectPopup");
  if (!FMarkedMessageId.empty() && ThreadButton.tag != 2) {
    ThreadPopup.Find("JumpTPop")->enabled = true;
    ThreadButton.SetGlyph(FBitmapThreadReady.get());
    correct->caption = Res(IDS_CONNECT_THREADING);
    correct->image = imgJumpToMarked;
    ThreadButton.tag = 2;
  } else if (FMarkedMessageId.empty() && ThreadButton.tag != 1) {
    ThreadPopup.Find("JumpTPop")->enabled = false;
    ThreadButton.SetGlyph(FBitmapThreadEmpty.get());
    correct->caption = Res(IDS_CORRECT_THREADING);
    correct->image = imgCorrectThreading;
    ThreadButton.tag = 1;
  }
  // The right-click menu opens on the button; its left click (thread correction) comes with that tool.
  ThreadButton.SetEnabled(true);
  ThreadPopup.Find("DateRepairTPop")->visible = FSettings.UseRepairDate;
  ThreadPopup.Find("EditPropTPop")->visible = FSettings.UseEditProperty;
}

void TRetracerForm::DisableButtons() {
  BackButton.SetEnabled(false);
  NextButton.SetEnabled(false);
  MarkButton.SetEnabled(false);
  ThreadButton.SetEnabled(false);
}

void TRetracerForm::FolderChanging() {
  FMarkedMessageId.clear();
  ThreadPopup.Find("RepairTPop")->enabled = false;
}

void TRetracerForm::BeginOperation() {
  FBusy = true;
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  DisableButtons();
  SetPanelActive(false);
}

void TRetracerForm::EndOperation() {
  FBusy = false;
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  UpdateButtons();
  SetPanelActive(true);
}

// ---------------------------------------------------------------------------------------------------------
// The frame of the repair tools and the undo

void TRetracerForm::RecoverInterruptedExchanges() {
  for (const RecoveredExchange& r : RecoverDataFolders(*MakeSystemRegistry())) {
    if (r.result == Recovery::kRestored) AddLogLine("Restored " + r.mbxPath);
    if (r.result == Recovery::kCompleted) AddLogLine("Completed the exchange of " + r.mbxPath);
  }
}

void TRetracerForm::EnableHostMdiWindow(bool enable) {
  if (FHost.MdiWindow != 0) EnableWindow(H(FHost.MdiWindow), enable ? TRUE : FALSE);
}

void TRetracerForm::ShowBusyCursor(bool busy) {
  FBusy = busy;
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

void TRetracerForm::BringHostToForeground() {
  if (FHost.MainFrame != 0) SetForegroundWindow(H(FHost.MainFrame));
}

void TRetracerForm::SendHostCommand(int command) {
  if (FHost.MainFrame != 0) SendMessageA(H(FHost.MainFrame), WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void TRetracerForm::JumpToCurrentHistoryEntry() {
  const History& h = FNavigator.history();
  if (h.Position() >= 0) FNavigator.JumpTo(h.Slot(h.Position()));
}

void TRetracerForm::EnableUndo(bool enable) { ThreadPopup.Find("RepairTPop")->enabled = enable; }

void TRetracerForm::ShowErrorMessage(int messageId, int helpContext) {
  ShowMessageBox(Res(static_cast<unsigned>(messageId)), Res(IDS_ERROR_CAPTION), helpContext, MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------------------
// The window procedure

LRESULT TRetracerForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (FHookMsg != 0 && msg == FHookMsg) {
    // Reports that reach the window through a modal loop (a message box, a menu) rather than the main loop.
    retracer::HandleHookMessage(*this, static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam));
    return 0;
  }
  switch (msg) {
    case WM_TIMER:
      if (wParam == kPollTimer) TimerTimer();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd(), &ps);
      EndPaint(hwnd(), &ps);
      FormPaint();
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam) DockToHost();
      return Default(msg, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        FormActivate();
      } else {
        KeepAboveHost();
      }
      return 0;
    case WM_ACTIVATEAPP:
      ApplicationActivated(wParam != 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
      ReturnFocusToHost();
      return 0;
    case WM_SETCURSOR:
      if (FBusy) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        return TRUE;
      }
      return Default(msg, wParam, lParam);
    case WM_HELP:
      HandleHelpKey();
      return TRUE;
    case WM_MEASUREITEM:
      if (win::PopupMenu::MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      return Default(msg, wParam, lParam);
    case WM_DRAWITEM:
      if (win::PopupMenu::DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), BookmarkImageList.get())) return TRUE;
      return Default(msg, wParam, lParam);
    case WM_CLOSE:
      FormCloseQuery();
      DestroyWindow(hwnd());
      return 0;
    case WM_QUERYENDSESSION: return HandleShutdownQuery(wParam);
    case WM_DESTROY:
      KillTimer(hwnd(), kPollTimer);
      PostQuitMessage(0);
      return 0;
    default: return Default(msg, wParam, lParam);
  }
}

}  // namespace retracer
