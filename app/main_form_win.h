// TRetracerForm: the program's one permanent window. It owns the settings, the bookmarks, the host's window
// handles and the history, keeps the window and routes its events; the work is done by its parts: the
// components and menus (app/form_controls_win.h, app/form_menus_win.h), the link to the host
// (app/host_link_win.h), the settings file (app/settings_file_win.h), the prompts (app/prompts_win.h), the
// navigation and the mailbox editor. The commands still to come take the tool context (tools/tool_context.h).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/form_bookmarks_win.h"
#include "app/form_controls_win.h"
#include "app/form_menus_win.h"
#include "app/hook_exchange_win.h"
#include "app/libraries_win.h"
#include "app/host_link_win.h"
#include "app/prompts_win.h"
#include "app/settings.h"
#include "app/settings_file_win.h"
#include "core/clock.h"
#include "core/registry.h"
#include "core/zone_time.h"
#include "host/host_windows_win.h"
#include "host/list_date.h"
#include "host/remote_host_view_win.h"
#include "mailbox/host_edit.h"
#include "navigation/navigator.h"
#include "preferences/auto_switch.h"
#include "preferences/auto_switch_win.h"
#include "tools/reference_jump.h"
#include "tools/thread_correction.h"
#include "tools/tool_context.h"
#include "win/handle.h"
#include "win/window.h"

namespace retracer {

class TRetracerForm : public win::Window,
                      private NavigatorPort,
                      private HostEditPort,
                      private DispatchTarget {
 public:
  static constexpr char kClassName[] = "TRetracerForm";
  static constexpr char kCaption[] = "RetracerForm";
  // A test posts this registered message (wParam: its window, lParam: a number of its own) and gets it back
  // once everything queued before it has been handled and the program is back in its main loop.
  static constexpr char kSyncPointMessage[] = "RetracerSyncPoint";

  // `owner` is the application's hidden window, which keeps the form off the taskbar.
  TRetracerForm(HWND owner, bool debugMode);
  ~TRetracerForm() override;

  // Creates the window and runs FormCreate; false when the program must end (a message was shown).
  bool CreateForm();

  // The application-wide message filter: true when the message was handled and goes to no window.
  bool HandleAppMessage(const MSG& msg);
  // The application's error display for exceptions that no handler caught; the text is UTF-8.
  void ShowErrorDisplay(const std::string& text);
  // The one way the program shows a message box; returns the MessageBoxA result.
  int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext, UINT flags) {
    return FPrompts.ShowMessageBox(text, caption, helpContext, flags);
  }
  // The bookmark items of the BookMark menu built again (after a change of how they are shown).
  void BuildBookmarkMenu() { FBookmarkMenu.BuildBookmarkMenu(); }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Start-up and shutdown.
  void FormCreate();
  bool BindHookLibrary();
  void FormCloseQuery();
  LRESULT HandleShutdownQuery(WPARAM wParam);
  void AboutPopupClick();
  void QuitButtonClick() { PostMessageA(hwnd(), WM_CLOSE, 0, 0); }
  // SC_CLOSE: the boxes and menus that are up are answered No or Cancel, then the close runs from the main loop.
  void RequestClose();
  void AnswerEverythingNo();
  void RecoverInterruptedExchanges();

  // Settings.
  void LoadSettings();
  void SaveSettings();
  SettingsUpgradeContext UpgradeContext() const;

  // The window: its components and menus, painting, timer, attach and docking.
  void CreateControls();
  void CreateMenus();
  void ApplyButtonLayout() { FControls.ApplyButtonLayout(FSettings.UseThreadRepair, FDebugMode); }
  void FormPaint();
  void TimerTimer();
  void AttachToHost();
  void DetachFromHost() override;
  bool Attached() override { return FAttached; }
  int GetHostState() override { return FLink.GetHostState(); }
  void DockToHost() override { FLink.DockToHost(FSettings.Position); }
  void KeepAboveHost() override { FLink.KeepAboveHost(); }
  void ReturnFocusToHost() { FLink.ReturnFocusToHost(); }
  void FormActivate();
  void ApplicationActivated(bool active);
  void SystemPanelMouseDown(int button, POINT client);
  void PopupMenuAt(win::PopupMenu& menu, POINT screen);
  // The undo item and the date and property commands of the Thread Repair menu.
  void CreateMailEditMenus();
  void ThreadPopupPopup();
  void ReadRegionalSettings();

  // Preferences, the daily switch of the host's mail check and the backup clean-up.
  void SettingPopupClick();
  SwitchResult AutoSwitchMailCheck(SwitchStart start);
  void DeleteBackupFiles();

  // Command dispatch (DispatchTarget).
  void ObserveSelection() override { FNavigator.ObserveSelection(); }
  void ObserveFolder() override { FNavigator.ObserveFolder(); }
  void ShowMainWindow(bool show) override { FLink.ShowForm(show); }
  bool CommandAvailable(TKeyCommand command) override;
  void RunCommand(TKeyCommand command) override;
  void HelpPopupClick();
  void HandleHelpKey();
  // Sync points: answered from the main loop only, so that a command running its own loop finishes first.
  void AnswerSyncPoints();
  // A report of the hooks handled; the end of a spell of left-out repeats (see HookExchange).
  void TakeHookReport(int32_t w, uint32_t l);
  void ReleaseHeldReports();

  // History and its buttons and menus.
  void BackButtonMouseUp(int button, POINT) {
    if (button == 1) ShowHistoryMenu(true);
  }
  void NextButtonMouseUp(int button, POINT) {
    if (button == 1) ShowHistoryMenu(false);
  }
  void MarkButtonMouseUp(int, POINT screen) {
    FBookmarkMenu.PrepareMenu();
    PopupMenuAt(FMenus.BookmarkPopup, screen);
  }
  void SystemPopupMenuPopup();
  void ShowHistoryMenu(bool back);
  void MPop0Click(win::MenuItem& item);
  void MPopJumpClick();
  // The tools' commands: an error that escapes a run is shown by the application's error display.
  void RunTool(const std::function<void()>& command);
  // The system menu offers Reference Jump while the host's header pane shows a subject.
  void UpdateButtons() override;
  void DisableButtons() override { FControls.DisableButtons(); }
  void AddLogLine(const std::string& line) override { FControls.AddLogLine(line); }

  // NavigatorPort.
  void FolderChanging() override;
  void RootSwitched() override { FNavigator.history().InvalidateItemParams(); }
  void ChangeHookEnable(bool enable) override { FLibraries.hook.ChangeHookEnable(enable); }
  void ClearThreadMark() override { FThreadTool.ClearMark(); }
  void UnreadJump() override { MPopJumpClick(); }
  void BeginOperation() override;
  void EndOperation() override;

  // HostEditPort: what the rewrite frame and the undo need from the window, the hook library and the host.
  void ChangeBeckyReceiveCancel(bool cancel) override { FLibraries.hook.ChangeBeckyReceiveCancel(cancel); }
  void EnableHostMdiWindow(bool enable) override { FLink.EnableMdiWindow(enable); }
  void PaintSystemPanel(bool activeCaption) override { FControls.SetPanelActive(activeCaption); }
  void ShowBusyCursor(bool busy) override;
  void BringHostToForeground() override { FLink.BringHostToForeground(); }
  void FocusMainWindow() override { SetFocus(hwnd()); }
  bool IsHostReceiving() override { return retracer::IsHostReceiving(FHost, WindowList1); }
  void SendHostCommand(int command) override { FLink.SendHostCommand(command); }
  void ProcessMessages() override { win::ProcessMessages(); }
  void JumpToCurrentHistoryEntry() override;
  void EnableUndo(bool enable) override { FMenus[menu::RepairTPop].enabled = enable; }
  void ShowErrorMessage(int messageId, int helpContext) override {
    retracer::ShowErrorMessage(FPrompts, static_cast<unsigned>(messageId), helpContext);
  }
  void ShowErrorMessageForFile(int messageId, const std::string& path) override;

  HWND owner_;
  const bool FDebugMode;
  TRetracerSettings FSettings;
  BookmarkArray FBookmarks;
  TimeZoneInfo FTimeZone;
  ListDateLocale FListDateLocale;
  PictureListDateFormatter FListDates{ListDateLocale::English()};
  UINT FHookMsg = 0;
  UINT FSyncMsg = 0;
  std::vector<MSG> FPendingSyncs;  // sync points that arrived inside a command's own message loop
  bool FModalActive = false;
  bool FMenuActive = false;
  bool FFirstPaint = true;
  bool FAttached = false;
  bool FCreateFailed = false;
  bool FCloseRequested = false;
  bool FBusy = false;
  POINT FFreePosition{0, 0};
  bool FNextMode = false;

  // The host's Unread Jump command, known once attached (the rewrite frame names its own commands).
  UINT FUnreadJumpCommand = 0;

  HostWindows FHost;
  TWindowList WindowList1;
  ProgramLibraries FLibraries;
  HookExchange FExchange{FLibraries.hook};
  std::unique_ptr<Registry> FRegistry;
  std::unique_ptr<WallClock> FClock;
  std::unique_ptr<RandomSource> FRandom;  // the made-up Message-Id
  SettingsFile FSettingsFile;
  WindowPrompts FPrompts;
  HostLink FLink;
  RemoteHostView FHostView;
  Navigator FNavigator;
  MailboxEditor FMailboxEditor;
  ToolContext FTools;
  ThreadCorrection FThreadTool{FTools};  // holds the mail marked for thread correction
  ReferenceJump FReferenceJump{FTools};

  FormControls FControls;
  FormMenus FMenus;

  WindowsHostPreferences FHostPreferences;
  AutoSwitcher FAutoSwitcher;
  AutoSwitchSchedule FAutoSwitch;  // the timer's latch (FAutoSwitchDone) and its retries
  FormBookmarks FBookmarkMenu;
};

}  // namespace retracer
