// TRetracerForm: creation and close, the poll timer, the attach and detach, and the routing of the window's
// events, the hook library's reports and the menus' commands to the parts that do the work.
#include "app/main_form_win.h"

#include <utility>

#include "app/about.h"
#include "app/help_win.h"
#include "app/program_files_win.h"
#include "app/version_info_win.h"
#include "core/file_ops.h"
#include "core/text.h"
#include "host/list_date_win.h"
#include "host/readers.h"
#include "mailbox/exchange.h"
#include "preferences/backup_cleanup.h"
#include "preferences/setting_win.h"
#include "navigation/bookmark_editor_win.h"
#include "resources/resource_ids.h"
#include "tools/date_correction.h"
#include "tools/property_editing.h"
#include "tools/property_form_win.h"
#include "tools/tool_frame.h"
#include "win/strings.h"

namespace retracer {
namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kReportHoldTimer = 2;  // the end of a spell in which the hooks leave out repeated reports
// While a close waits for the boxes and menus that are up to go.
constexpr UINT_PTR kCloseTimer = 3;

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

HCURSOR Cursor(LPCSTR id) { return LoadCursorA(nullptr, id); }

}  // namespace

TRetracerForm::TRetracerForm(HWND owner, bool debugMode)
    : owner_(owner),
      FDebugMode(debugMode),
      FRegistry(MakeSystemRegistry()),
      FClock(MakeSystemClock()),
      FRandom(MakeSystemRandom(*FClock)),
      FPrompts(FModalActive),
      FLink(FHost, FLibraries.hook),
      FHostView(FHost, FLibraries.remoteMemory, [] { win::ProcessMessages(); }),
      FNavigator(FHostView, *this),
      FMailboxEditor(*this),
      FTools{FHostView,      FHost,      WindowList1,     *FRegistry, FTimeZone, FListDates, FPrompts,
             FMailboxEditor, FNavigator, FLibraries.hook, *FClock,    *FRandom,  FSettings, *this},
      FHostPreferences(FHost, WindowList1, [] { win::ProcessMessages(); }),
      FAutoSwitcher(FHostPreferences, FPrompts, WindowList1),
      FBookmarkMenu(FTools, FBookmarks, FSettings, FMenus, *this, *this) {
  FHostView.SetListSearcher(&FExchange);
}

TRetracerForm::~TRetracerForm() = default;

bool TRetracerForm::CreateForm() {
  // A borderless popup whose client area is the design size; FormCreate moves it out of sight.
  if (!Create(kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, CW_USEDEFAULT, CW_USEDEFAULT,
              FormControls::kDesignWidth, FormControls::kDesignHeight, owner_, nullptr))
    return false;
  FPrompts.SetOwner(hwnd());
  FLink.SetForm(hwnd());
  CreateControls();
  CreateMenus();
  FormCreate();
  return !FCreateFailed;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown

void TRetracerForm::FormCreate() {
  FTimeZone = ReadTimeZone();
  ReadRegionalSettings();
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
  FHookMsg = RegisterWindowMessageA(FLibraries.hook.GetHookMsgString().c_str());
  FSyncMsg = RegisterWindowMessageA(kSyncPointMessage);
  FControls.LoadGlyphs();
  ApplyButtonLayout();
  // Remember the free position, then wait out of sight above the screen until the host is found.
  RECT r;
  GetWindowRect(hwnd(), &r);
  FFreePosition = {r.left, r.top};
  FLink.SetLeftTop(0, -(r.bottom - r.top));
  SetTimer(hwnd(), kPollTimer, 1000, nullptr);
}

bool TRetracerForm::BindHookLibrary() {
  const unsigned failure = FLibraries.Bind();
  if (failure != 0) retracer::ShowErrorMessage(FPrompts, failure);
  // The hook library cannot say so itself: it may be loading inside the host. The program goes on without it.
  if (failure == 0 && !FLibraries.hook.SharedBlockAvailable())
    FPrompts.ShowMessageBox(FPrompts.Text(IDS_NO_SHARED_BLOCK), FPrompts.Text(IDS_ERROR_CAPTION), 0, kMbIconWarning);
  return failure != 0;
}

void TRetracerForm::FormCloseQuery() {
  KillTimer(hwnd(), kPollTimer);
  if (FLibraries.hook.IsBound()) FLibraries.hook.UnhookDLL();
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    ShowErrorDisplay(win::ErrorText(e));  // the close goes on: the settings cannot be kept anyway
  }
  FLibraries.Unload();
  help::Quit(hwnd());
}

LRESULT TRetracerForm::HandleShutdownQuery(WPARAM wParam) {
  // Before the settings are saved; nothing is asked, nobody may be there.
  if (wParam == 0 && FSettings.AutoDeleteRBKFile) DeleteBackupFiles();
  FormCloseQuery();
  PostQuitMessage(0);
  return 1;
}

void TRetracerForm::AboutPopupClick() {
  const std::string own = TVerInfo(ProgramPath()).ProductVersion();
  const std::string hook = TVerInfo(ProgramFolder() + "OVERHEAR.DLL").ProductVersion();
  ShowAbout(FPrompts, own, hook, help::OpenDocument);
}

void TRetracerForm::ShowErrorDisplay(const std::string& text) {
  wchar_t title[MAX_PATH] = L"RETRACER";
  GetWindowTextW(owner_, title, MAX_PATH);
  FPrompts.ShowErrorDisplay(text, win::Utf8FromWide(title));
}

void TRetracerForm::RecoverInterruptedExchanges() {
  for (const RecoveredExchange& r : RecoverDataFolders(*FRegistry)) {
    if (r.result == Recovery::kRestored) AddLogLine("Restored " + r.mbxPath);
    if (r.result == Recovery::kCompleted) AddLogLine("Completed the exchange of " + r.mbxPath);
    if (r.result == Recovery::kFailed) AddLogLine("Cannot finish the exchange of " + r.mbxPath);
    // The mail under the exchange name is out of the host's sight until the user moves it back.
    if (r.result == Recovery::kLeftAlone)
      ShowErrorMessageForFile(IDS_MBX_EXCHANGE_LEFT, fs::ChangeExtension(r.mbxPath, kExchangeExtension));
  }
}

void TRetracerForm::ShowErrorMessageForFile(int messageId, const std::string& path) {
  AddLogLine(path);
  FPrompts.ShowMessageBox(FormatText(FPrompts.Text(static_cast<unsigned>(messageId)), {path}),
                          FPrompts.Text(IDS_ERROR_CAPTION), 0, kMbIconError);
}

// ---------------------------------------------------------------------------------------------------------
// Settings

SettingsUpgradeContext TRetracerForm::UpgradeContext() const {
  SettingsUpgradeContext context;
  context.zone = FTimeZone;
  context.parseListDate = [locale = FListDateLocale](std::string_view text) { return ParseListDate(text, locale); };
  return context;
}

void TRetracerForm::LoadSettings() {
  const auto showError = [this](const std::string& text) { ShowErrorDisplay(text); };
  if (FSettingsFile.Load(UpgradeContext(), FSettings, FBookmarks, showError))
    FLink.SetLeftTop(FSettings.PosX, FSettings.PosY);
  ApplyButtonLayout();
}

void TRetracerForm::SaveSettings() {
  DisableButtons();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd(), &placement);
  FSettingsFile.Save(FSettings, FBookmarks, placement.rcNormalPosition.left, placement.rcNormalPosition.top);
}

// ---------------------------------------------------------------------------------------------------------
// The window, the timer, attach and detach

void TRetracerForm::CreateControls() {
  FControls.Create(hwnd());
  FControls.SystemPanel.onMouseDown = [this](int button, POINT p) { SystemPanelMouseDown(button, p); };
  FControls.SystemPanel.onRightUp = [this](POINT p) {
    SystemPopupMenuPopup();
    PopupMenuAt(FMenus.SystemPopupMenu, p);
  };
  FControls.BackButton.onClick = [this] { FNavigator.BackButtonClick(); };
  FControls.BackButton.onMouseUp = [this](int button, POINT p) { BackButtonMouseUp(button, p); };
  FControls.NextButton.onClick = [this] { FNavigator.NextButtonClick(FNextMode); };
  FControls.NextButton.onMouseUp = [this](int button, POINT p) { NextButtonMouseUp(button, p); };
  FControls.MarkButton.onMouseUp = [this](int button, POINT p) { MarkButtonMouseUp(button, p); };
  FControls.ThreadButton.onClick = [this] { RunTool([this] { FThreadTool.ThreadButtonClick(); }); };
  FControls.ThreadButton.onMouseUp = [this](int button, POINT p) {
    if (button != 1) return;
    ThreadPopupPopup();
    PopupMenuAt(FMenus.ThreadPopup, p);
  };
}

void TRetracerForm::CreateMenus() {
  using namespace menu;
  FMenus.Create(FPrompts.Text(IDS_CORRECT_THREADING));
  FMenus[SettingPopup].onClick = [this](win::MenuItem&) { SettingPopupClick(); };
  FMenus[HelpPopup].onClick = [this](win::MenuItem&) { HelpPopupClick(); };
  FMenus[AboutPopup].onClick = [this](win::MenuItem&) { AboutPopupClick(); };
  FMenus[QuitPopup].onClick = [this](win::MenuItem&) { QuitButtonClick(); };
  for (size_t i = 0; i < kHistoryMenuItems; ++i)
    FMenus.MarkPopup.items[i].onClick = [this](win::MenuItem& item) { MPop0Click(item); };
  FMenus[MPopJump].onClick = [this](win::MenuItem&) { MPopJumpClick(); };
  FMenus[CorrectPopup].onClick = [this](win::MenuItem&) { RunTool([this] { FThreadTool.ThreadButtonClick(); }); };
  FMenus[JumpTPop].onClick = [this](win::MenuItem&) { RunTool([this] { FThreadTool.JumpTPopClick(); }); };
  FMenus[RepairTPop].onClick = [this](win::MenuItem&) { RunTool([this] { UndoLastRewrite(FTools); }); };
  const auto referenceJump = [this](win::MenuItem&) { RunTool([this] { FReferenceJump.ReferencePopupClick(); }); };
  FMenus[ReferencePopup].onClick = referenceJump;
  FMenus[MPopReference].onClick = referenceJump;
  CreateMailEditMenus();
  FBookmarkMenu.Attach(hwnd());
  FPrompts.RegisterDialog<TRetracerSortForm, BookmarkEditorModel>();
}

void TRetracerForm::CreateMailEditMenus() {
  using namespace menu;
  FPrompts.RegisterDialog<TRetracerPropForm, PropertyDialogModel>();
  FMenus[DateRepairTPop].onClick = [this](win::MenuItem&) { RunTool([this] { DateRepairTPopClick(FTools); }); };
  FMenus[EditPropTPop].onClick = [this](win::MenuItem&) { RunTool([this] { EditPropTPopClick(FTools); }); };
}

void TRetracerForm::ThreadPopupPopup() {
  // The date and the properties can only be edited while the host shows a mail.
  const bool mailShown = !GetHeaderDate(FHostView).empty();
  FMenus[menu::DateRepairTPop].enabled = mailShown;
  FMenus[menu::EditPropTPop].enabled = mailShown;
}

void TRetracerForm::PopupMenuAt(win::PopupMenu& menu, POINT screen) {
  FMenuActive = true;
  menu.Popup(hwnd(), screen);
  FMenuActive = false;
  // The menu needed the foreground; the keyboard belongs to the host again.
  if (!FModalActive) ReturnFocusToHost();
}

void TRetracerForm::FormPaint() {
  if (!FFirstPaint) return;
  SetWindowLongA(hwnd(), GWL_EXSTYLE, GetWindowLongA(hwnd(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  FFirstPaint = false;
  if (FSettingsFile.VersionChanged()) help::Contents(hwnd());
}

void TRetracerForm::TimerTimer() {
  if (!FAttached) {
    AttachToHost();
    return;
  }
  if (FLink.HostGone()) DetachFromHost();
  FLink.ShowForm(GetHostState() == 1);
  FLink.StayOutOfTopmostBand();
  if (!FAttached) return;
  // A tick inside a running switch (it lets the message queue run while it waits) leaves the schedule alone.
  if (FAutoSwitcher.Running()) return;
  const CalendarTime now = FClock->Now();
  if (FAutoSwitch.Due(now, FSettings, FModalActive))
    FAutoSwitch.Ran(AutoSwitchMailCheck(SwitchStart::kUnattended), now);
}

void TRetracerForm::AttachToHost() {
  if (!FLink.Connect(FSettings)) return;
  FExchange.Attach(FHost.MailList);
  FAttached = true;
  FUnreadJumpCommand = 128;
  FNavigator.ResetHistory();
  KeepAboveHost();
  const bool shown = GetHostState() != 0;
  FLink.ShowForm(shown);
  if (shown) {
    FLink.RaiseToTop();  // above the host, which may have come up after this window
    ReturnFocusToHost();
  }
  FLink.SetLeftTop(FFreePosition.x, FFreePosition.y);
  DockToHost();
  FTimeZone = ReadTimeZone();
  ReadRegionalSettings();
  // A host that has just started gets the mail check of the time of day.
  FAutoSwitch.RanAtAttach(AutoSwitchMailCheck(SwitchStart::kUnattended), FClock->Now());
  BuildBookmarkMenu();
}

void TRetracerForm::DetachFromHost() {
  FExchange.Detach();
  FLink.Disconnect();
  FAttached = false;
  FLink.ShowForm(false);
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    ShowErrorDisplay(win::ErrorText(e));
  }
  if (FSettings.AlwaysStay == 1) PostQuitMessage(0);
}

void TRetracerForm::ReadRegionalSettings() {
  FListDateLocale = ReadUserListDateLocale();
  FListDates = PictureListDateFormatter(FListDateLocale);
}

void TRetracerForm::FormActivate() {
  if (!FModalActive && !FMenuActive) FLink.HandActivationToHost();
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
// Preferences, the daily switch of the host's mail check and the backup clean-up

void TRetracerForm::SettingPopupClick() {
  PreferencesModel model;
  model.settings = FSettings;
  model.deleteBackupFiles = [this] { DeleteBackupFiles(); };
  model.openHelp = [this](int context) { help::Topic(hwnd(), context); };
  TRetracerSetForm dialog(model, FPrompts);
  if (FPrompts.RunModal(dialog) != IDOK) return;
  FSettings = model.settings;
  ApplyButtonLayout();
  DockToHost();
  FLibraries.hook.ChangeKeyScan(FSettings.Keys);
  FLibraries.hook.ChangeMouseWheel(FSettings.MouseWheel);
  if (FAttached) AutoSwitchMailCheck(SwitchStart::kByUser);
  UpdateButtons();
  BuildBookmarkMenu();  // the captions follow the account and folder options
}

SwitchResult TRetracerForm::AutoSwitchMailCheck(SwitchStart start) {
  if (!FAttached) return SwitchResult::kNotRun;
  return FAutoSwitcher.Run(FHost, FSettings, FModalActive, ClockNumber(FClock->Now()), start);
}

void TRetracerForm::DeleteBackupFiles() {
  const auto files = MakeSystemBackupFileSystem();
  retracer::DeleteBackupFiles(*FRegistry, *files, [this](const std::string& line) { AddLogLine(line); });
  // The backups are gone: there is nothing to undo, and the mark for thread correction goes with them.
  FThreadTool.ClearMark();
  FMenus[menu::RepairTPop].enabled = false;
  UpdateButtons();
}

// ---------------------------------------------------------------------------------------------------------
// Dispatch of the hook library's reports and the key commands

void TRetracerForm::TakeHookReport(int32_t w, uint32_t l) {
  if (FExchange.ReportTaken(w, l)) SetTimer(hwnd(), kReportHoldTimer, HookExchange::kHoldMs, nullptr);
  retracer::HandleHookMessage(*this, w, l);
}

void TRetracerForm::ReleaseHeldReports() {
  KillTimer(hwnd(), kReportHoldTimer);
  for (const HookExchange::Report& r : FExchange.ReleaseHeld()) retracer::HandleHookMessage(*this, r.w, r.l);
}

void TRetracerForm::RequestClose() {
  FCloseRequested = true;
  AnswerEverythingNo();
  SetTimer(hwnd(), kCloseTimer, 100, nullptr);
  PostMessageA(hwnd(), WM_NULL, 0, 0);
}

void TRetracerForm::AnswerEverythingNo() {
  FPrompts.AnswerEverythingNo();
  if (FMenuActive) EndMenu();
}

bool TRetracerForm::HandleAppMessage(const MSG& msg) {
  if (FCloseRequested) {
    // Back in the main loop: whatever was up has been answered, and the close takes its ordinary path.
    FCloseRequested = false;
    KillTimer(hwnd(), kCloseTimer);
    FPrompts.Withdraw();
    SendMessageA(hwnd(), WM_CLOSE, 0, 0);
    return true;
  }
  AnswerSyncPoints();
  if (FSyncMsg != 0 && msg.message == FSyncMsg) {
    // Whatever the host did before the sync point has been handled when it is answered.
    ReleaseHeldReports();
    PostMessageA(reinterpret_cast<HWND>(msg.wParam), FSyncMsg, 0, msg.lParam);
    return true;
  }
  if (FHookMsg == 0 || msg.message != FHookMsg) return false;
  TakeHookReport(static_cast<int32_t>(msg.wParam), static_cast<uint32_t>(msg.lParam));
  return true;
}

void TRetracerForm::AnswerSyncPoints() {
  if (FPendingSyncs.empty()) return;
  ReleaseHeldReports();
  for (const MSG& m : std::exchange(FPendingSyncs, {}))
    PostMessageA(reinterpret_cast<HWND>(m.wParam), FSyncMsg, 0, m.lParam);
}

bool TRetracerForm::CommandAvailable(TKeyCommand command) {
  if (command == kcReferenceJump) SystemPopupMenuPopup();  // the key follows the item, as it stands now
  switch (command) {
    case kcBack: return FControls.BackButton.enabled();
    case kcNext: return FControls.NextButton.enabled();
    case kcThreadCorrection:
      return FControls.ThreadButton.visible() && FControls.ThreadButton.enabled() && FControls.ThreadButton.onClick;
    case kcHelp: return true;
    default: {
      const win::MenuItem* item = FMenus.CommandItem(command);
      return item && item->visible && item->enabled && item->onClick;
    }
  }
}

void TRetracerForm::RunCommand(TKeyCommand command) {
  switch (command) {
    case kcBack: FNavigator.BackButtonClick(); break;
    case kcNext: FNavigator.NextButtonClick(FNextMode); break;
    case kcThreadCorrection: FControls.ThreadButton.onClick(); break;
    case kcHelp: HelpPopupClick(); break;
    default:
      if (win::MenuItem* item = FMenus.CommandItem(command)) item->onClick(*item);
      break;
  }
}

void TRetracerForm::HelpPopupClick() {
  if (!help::Finder(hwnd())) retracer::ShowErrorMessage(FPrompts, IDS_NO_DOCUMENTS);
}

void TRetracerForm::HandleHelpKey() {
  if (FPrompts.HelpContext() != 0) help::Topic(hwnd(), FPrompts.HelpContext());
}

// ---------------------------------------------------------------------------------------------------------
// History buttons and menus, and the operation frame

void TRetracerForm::ShowHistoryMenu(bool back) {
  const History& h = FNavigator.history();
  FMenus.FillHistoryMenu(back, back ? h.BackMenu(GetFocusedMailIndex(FHostView) >= 0) : h.NextMenu());
  POINT cursor;
  GetCursorPos(&cursor);
  PopupMenuAt(FMenus.MarkPopup, cursor);
}

void TRetracerForm::MPop0Click(win::MenuItem& item) {
  if (item.image == menu::imgFolder || item.image == menu::imgFolderOpen) return;
  if (item.tag >= 1000 && item.tag <= 2999) FNavigator.HistoryMenuClick(item.tag, FNextMode);
}

void TRetracerForm::MPopJumpClick() {
  if (FHost.MainFrame == 0 || IsHostModal(FHost)) return;
  if (FSettings.NoScroll == 1) keybd_event(VK_CONTROL, 0, 0, 0);
  FLink.SendHostCommand(static_cast<int>(FUnreadJumpCommand));
  if (FSettings.NoScroll == 1) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

void TRetracerForm::RunTool(const std::function<void()>& command) {
  if (FHost.MainFrame == 0) return;
  try {
    command();
  } catch (const std::exception& e) {
    ShowErrorDisplay(e.what());
  }
}

void TRetracerForm::SystemPopupMenuPopup() {
  FMenus[menu::ReferencePopup].enabled = FHost.MainFrame != 0 && !GetHeaderSubject(FHostView).empty();
}

void TRetracerForm::UpdateButtons() {
  const bool marked = FThreadTool.Marked();
  FNextMode = FControls.UpdateButtons(FNavigator.history(), marked);
  FMenus.SetThreadMark(marked, FPrompts.Text(marked ? IDS_CONNECT_THREADING : IDS_CORRECT_THREADING));
  FMenus[menu::DateRepairTPop].visible = FSettings.UseRepairDate;
  FMenus[menu::EditPropTPop].visible = FSettings.UseEditProperty;
}

void TRetracerForm::FolderChanging() {
  FThreadTool.ClearMark();
  FMenus[menu::RepairTPop].enabled = false;
}

void TRetracerForm::BeginOperation() {
  ShowBusyCursor(true);
  DisableButtons();
  FControls.SetPanelActive(false);
}

void TRetracerForm::EndOperation() {
  ShowBusyCursor(false);
  UpdateButtons();
  FControls.SetPanelActive(true);
}

void TRetracerForm::ShowBusyCursor(bool busy) {
  FBusy = busy;
  SetCursor(Cursor(busy ? IDC_WAIT : IDC_ARROW));
}

void TRetracerForm::JumpToCurrentHistoryEntry() {
  const History& h = FNavigator.history();
  if (h.Position() >= 0) FNavigator.JumpTo(h.Slot(h.Position()));
}

// ---------------------------------------------------------------------------------------------------------
// The window procedure

LRESULT TRetracerForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (FHookMsg != 0 && msg == FHookMsg) {
    // Reports that reach the window through a modal loop (a message box, a menu) rather than the main loop.
    TakeHookReport(static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam));
    return 0;
  }
  if (FSyncMsg != 0 && msg == FSyncMsg) {
    // A sync point that reached a command's own loop waits for the main loop.
    FPendingSyncs.push_back(MSG{hwnd(), msg, wParam, lParam, 0, {}});
    PostMessageA(hwnd(), WM_NULL, 0, 0);
    return 0;
  }
  switch (msg) {
    case WM_TIMER:
      if (wParam == kPollTimer) TimerTimer();
      if (wParam == kReportHoldTimer) ReleaseHeldReports();
      if (wParam == kCloseTimer) AnswerEverythingNo();  // a box that came up after the close was asked for
      return 0;
    case WM_SYSCOMMAND:
      // A close from a second start or the system comes through whatever loop runs now; the window may be
      // disabled under a box, where the default handling would drop it.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        RequestClose();
        return 0;
      }
      return Default(msg, wParam, lParam);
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
      ApplicationActivated(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_ACTIVATEAPP:
      ApplicationActivated(wParam != 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
      ReturnFocusToHost();
      return 0;
    case WM_SETCURSOR:
      if (!FBusy) return Default(msg, wParam, lParam);
      SetCursor(Cursor(IDC_WAIT));
      return TRUE;
    case WM_HELP:
      HandleHelpKey();
      return TRUE;
    case WM_MEASUREITEM:
      if (win::PopupMenu::MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      return Default(msg, wParam, lParam);
    case WM_DRAWITEM:
      if (win::PopupMenu::DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), FControls.Images())) return TRUE;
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
