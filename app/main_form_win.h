// TRetracerForm: the program's one permanent window. It owns the settings, the bookmarks, the host's window
// handles and the history, and composes the subsystems that act on them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/hook_library_win.h"
#include "app/settings.h"
#include "core/zone_time.h"
#include "win/handle.h"
#include "win/window.h"

namespace retracer {

class TRetracerForm : public win::Window {
 public:
  static constexpr char kClassName[] = "TRetracerForm";
  static constexpr char kCaption[] = "RetracerForm";

  // `owner` is the application's hidden window, which keeps the form off the taskbar.
  TRetracerForm(HWND owner, bool debugMode);
  ~TRetracerForm() override;

  // Creates the window and runs FormCreate; false when the program must end (a message was shown).
  bool CreateForm();

  // The application-wide message filter: true when the message was handled and goes to no window.
  bool HandleAppMessage(MSG& msg);
  // The application's error display for exceptions that no handler caught.
  void ShowErrorDisplay(const std::string& text);

  // The one way the program shows a message box; returns the MessageBoxA result.
  int ShowMessageBox(const std::string& text, const std::string& caption, int helpContext, UINT flags);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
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

  // Main window (layout, poll timer, docking).
  void ApplyButtonLayout();
  void FormPaint();
  void TimerTimer();
  void SetLeftTop(int left, int top);

  HWND owner_;
  const bool FDebugMode;
  TRetracerSettings FSettings;
  BookmarkArray FBookmarks;
  TimeZoneInfo FTimeZone;
  UINT FHookMsg = 0;
  bool FModalActive = false;
  bool FFirstPaint = true;
  bool FAttached = false;
  bool FSettingsLoaded = false;  // false: the file could not be read, and is never written over
  int FHelpContext = 0;
  POINT FFreePosition{0, 0};
  int FHostState = -1;

  BoundHookLibrary FHookLibrary;
  win::Library FKernel;
  void* FVirtualAllocEx = nullptr;
  void* FVirtualFreeEx = nullptr;

  win::Bitmap FBitmapArrowRight, FBitmapArrowDown, FBitmapThreadReady, FBitmapThreadEmpty;
};

}  // namespace retracer
