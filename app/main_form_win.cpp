// TRetracerForm: creation, settings, the About box, message boxes, the error display and the close.
#include "app/main_form_win.h"

#include <cstdlib>
#include <ctime>

#include "app/help_win.h"
#include "app/version_info_win.h"
#include "core/file_ops.h"
#include "core/text.h"
#include "host/list_date.h"
#include "resources/resource_ids.h"
#include "win/strings.h"

namespace retracer {
namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr int kDesignWidth = 176;
constexpr int kDesignHeight = 192;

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

}  // namespace

TRetracerForm::TRetracerForm(HWND owner, bool debugMode) : owner_(owner), FDebugMode(debugMode) {}

TRetracerForm::~TRetracerForm() = default;

bool TRetracerForm::CreateForm() {
  // A borderless popup whose client area is the design size; FormCreate moves it out of sight.
  if (!Create(kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, CW_USEDEFAULT, CW_USEDEFAULT, kDesignWidth,
              kDesignHeight, owner_, nullptr))
    return false;
  FormCreate();
  return !FHookLibrary.IsBound() ? false : true;
}

void TRetracerForm::FormCreate() {
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^ GetTickCount());
  FTimeZone = ReadTimeZone();
  LoadSettings();
  if (BindHookLibrary()) return;  // the caller ends the program; nothing is saved, no hook installed

  FFirstPaint = true;
  FModalActive = false;
  FAttached = false;
  FHostState = -1;
  FHookMsg = RegisterWindowMessageA(FHookLibrary.GetHookMsgString().c_str());

  const HINSTANCE instance = GetModuleHandleA(nullptr);
  FBitmapArrowRight.reset(LoadBitmapA(instance, "BitmapArrowRight"));
  FBitmapArrowDown.reset(LoadBitmapA(instance, "BitmapArrowDown"));
  FBitmapThreadReady.reset(LoadBitmapA(instance, "BitmapThreadReady"));
  FBitmapThreadEmpty.reset(LoadBitmapA(instance, "BitmapThreadEmpty"));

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
  FVirtualAllocEx = FVirtualFreeEx = nullptr;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  FKernel.reset(LoadLibraryA("Kernel32.dll"));
  if (!FKernel) {
    FHookLibrary.Unload();
    ShowMessageBox(Res(IDS_NO_KERNEL32), Res(IDS_ERROR_CAPTION), 0, MB_ICONERROR);
    return true;
  }
  FVirtualAllocEx = reinterpret_cast<void*>(GetProcAddress(FKernel.get(), "VirtualAllocEx"));
  FVirtualFreeEx = reinterpret_cast<void*>(GetProcAddress(FKernel.get(), "VirtualFreeEx"));
  return false;
}

void TRetracerForm::UnloadLibraries() {
  FHookLibrary.Unload();
  FKernel.reset();
}

void TRetracerForm::FormCloseQuery() {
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
  DestroyWindow(hwnd());
  return 1;
}

void TRetracerForm::QuitButtonClick() { PostMessageA(hwnd(), WM_CLOSE, 0, 0); }

void TRetracerForm::AboutPopupClick() {
  const std::string folder = help::ProgramFolder();
  const std::string own = TVerInfo(ProgramPath()).ProductVersion();
  const std::string hook = TVerInfo(folder + "OVERHEAR.DLL").ProductVersion();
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
  char title[MAX_PATH] = "Retracer";
  GetWindowTextA(owner_, title, sizeof title);
  MessageBoxA(hwnd(), text.c_str(), title, MB_OK | MB_ICONSTOP);
  FModalActive = false;
}

bool TRetracerForm::HandleAppMessage(MSG& msg) {
  if (FHookMsg == 0 || msg.message != FHookMsg) return false;
  return true;
}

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
  context.parseListDate = [](std::string_view text) { return ParseListDate(text, ListDateLocale::English()); };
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

void TRetracerForm::ApplyButtonLayout() {}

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

void TRetracerForm::TimerTimer() {}

void TRetracerForm::SetLeftTop(int left, int top) {
  SetWindowPos(hwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TRetracerForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (FHookMsg != 0 && msg == FHookMsg) return 0;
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
