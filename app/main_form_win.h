// TRetracerForm: the program's one permanent window. It owns the settings, the bookmarks, the host's window
// handles and the history, and composes the subsystems that act on them; its handlers are short calls
// into them.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>

#include "app/dispatch.h"
#include "app/hook_library_win.h"
#include "app/settings.h"
#include "core/zone_time.h"
#include "host/host_windows_win.h"
#include "host/list_date.h"
#include "host/remote_buffer_win.h"
#include "host/remote_host_view_win.h"
#include "mailbox/host_edit.h"
#include "navigation/navigator.h"
#include "win/flat_button.h"
#include "win/handle.h"
#include "win/popup_menu.h"
#include "win/window.h"

namespace retracer {

class TRetracerForm : public win::Window,
                      private NavigatorPort,
                      private HostEditPort,
                      private DispatchTarget {
 public:
  static constexpr char kClassName[] = "TRetracerForm";
  static constexpr char kCaption[] = "RetracerForm";

  // `owner` is the application's hidden window, which keeps the form off the taskbar.
  TRetracerForm(HWND owner, bool debugMode);
  ~TRetracerForm() override;

  // Creates the window and runs FormCreate; false when the program must end (a message was shown).
  bool CreateForm();

  // The application-wide message filter: true when the message was handled and goes to no window.
  bool HandleAppMessage(const MSG& msg);
  // The application's error display for exceptions that no handler caught.
  void ShowErrorDisplay(const std::string& text);
  // The one way the program shows a message box; returns the MessageBoxA result.
  int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext, UINT flags);
  // The application was activated or deactivated (another program's window came to the front).
  void ApplicationActivated(bool active);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  class Panel;

  // Start-up and shutdown.
  void FormCreate();
  bool BindHookLibrary();
  void UnloadLibraries();
  void FormCloseQuery();
  LRESULT HandleShutdownQuery(WPARAM wParam);
  void AboutPopupClick();
  void QuitButtonClick();

  // Settings.
  void LoadSettings();
  void SaveSettings();
  std::string SettingsPath() const;
  std::string RunningVersionText() const;
  void LanguageCleanUp();

  // The window: layout, menus, painting, timer, attach and docking.
  void CreateControls();
  void CreateMenus();
  void ApplyButtonLayout();
  void FormPaint();
  void TimerTimer();
  void AttachToHost();
  void DetachFromHost() override;
  int GetHostState() override;
  void DockToHost() override;
  void KeepAboveHost() override;
  void ReturnFocusToHost();
  void FormActivate();
  void SystemPanelMouseDown(int button, POINT client);
  void SetPanelActive(bool active);
  void ShowForm(bool show);
  void RaiseToTop();
  void SetLeftTop(int left, int top);
  void PopupMenuAt(win::PopupMenu& menu, POINT screen);

  // Command dispatch (DispatchTarget).
  void ObserveSelection() override { FNavigator.ObserveSelection(); }
  void ObserveFolder() override { FNavigator.ObserveFolder(); }
  void ShowMainWindow(bool show) override { ShowForm(show); }
  bool CommandAvailable(TKeyCommand command) override;
  win::MenuItem* CommandItem(TKeyCommand command);
  void RunCommand(TKeyCommand command) override;
  void HelpPopupClick();
  void HandleHelpKey();

  // History and its buttons and menus.
  void BackButtonMouseUp(int button, POINT screen);
  void NextButtonMouseUp(int button, POINT screen);
  void MarkButtonMouseUp(int button, POINT screen);
  void ShowHistoryMenu(bool back, POINT screen);
  void MPop0Click(win::MenuItem& item);
  void MPopJumpClick();
  void UpdateButtons() override;
  void DisableButtons();
  void AddLogLine(const std::string& line) override;

  // NavigatorPort.
  void FolderChanging() override;
  void RootSwitched() override { FNavigator.history().InvalidateItemParams(); }
  void ChangeHookEnable(bool enable) override { FHookLibrary.ChangeHookEnable(enable); }
  void ClearThreadMark() override { FMarkedMessageId.clear(); }
  void UnreadJump() override { MPopJumpClick(); }
  void BeginOperation() override;
  void EndOperation() override;

  // HostEditPort: what the rewrite frame and the undo need from the window, the hook library and the host.
  void ChangeBeckyReceiveCancel(bool cancel) override { FHookLibrary.ChangeBeckyReceiveCancel(cancel); }
  void EnableHostMdiWindow(bool enable) override;
  void PaintSystemPanel(bool activeCaption) override { SetPanelActive(activeCaption); }
  void ShowBusyCursor(bool busy) override;
  void BringHostToForeground() override;
  void FocusMainWindow() override { SetFocus(hwnd()); }
  bool IsHostReceiving() override { return retracer::IsHostReceiving(FHost, WindowList1); }
  void SendHostCommand(int command) override;
  void ProcessMessages() override { win::ProcessMessages(); }
  void JumpToCurrentHistoryEntry() override;
  void EnableUndo(bool enable) override;
  void ShowErrorMessage(int messageId, int helpContext) override;
  // An exchange of a mailbox and its backup that a crash interrupted is put right (at start).
  void RecoverInterruptedExchanges();

  HWND owner_;
  const bool FDebugMode;
  TRetracerSettings FSettings;
  BookmarkArray FBookmarks;
  TimeZoneInfo FTimeZone;
  ListDateLocale FListDateLocale;
  UINT FHookMsg = 0;
  bool FModalActive = false;
  bool FMenuActive = false;
  bool FFirstPaint = true;
  bool FAttached = false;
  bool FSettingsLoaded = false;  // false: the file could not be read, and is never written over
  bool FCreateFailed = false;
  bool FBusy = false;
  int FHelpContext = 0;
  POINT FFreePosition{0, 0};
  bool FNextMode = false;
  std::string FMarkedMessageId;  // the mail marked for thread correction (its Message-Id), empty: none

  // The host's Unread Jump command, known once attached (the rewrite frame names its own commands).
  UINT FUnreadJumpCommand = 0;

  HostWindows FHost;
  TWindowList WindowList1;
  BoundHookLibrary FHookLibrary;
  win::Library FKernel;
  RemoteMemoryFunctions FRemoteMemory;
  RemoteHostView FHostView;
  Navigator FNavigator;
  MailboxEditor FMailboxEditor;

  // Components.
  std::unique_ptr<Panel> SystemPanel;
  win::FlatButton BackButton, NextButton, MarkButton, ThreadButton;
  HWND HistoryMemo = nullptr;
  HWND FTooltip = nullptr;
  win::Font FMemoFont;
  std::deque<std::string> FMemoLines;
  win::ImageList BookmarkImageList;
  win::PopupMenu SystemPopupMenu, MarkPopup, ThreadPopup, BookmarkPopup;
  win::Bitmap FBitmapArrowLeft, FBitmapArrowRight, FBitmapArrowDown, FBitmapBookmark, FBitmapThreadReady,
      FBitmapThreadEmpty;
};

}  // namespace retracer
