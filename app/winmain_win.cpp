// Program entry: one Retracer at a time, the hidden application window, the main form and the message loop.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/main_form_win.h"
#include "app/program_files_win.h"
#include "core/code_page_win.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "win/strings.h"

namespace {

constexpr char kMutexName[] = "MyRetracerMutex";

// The first command-line argument, as the program was started.
std::string FirstArgument() {
  const char* p = GetCommandLineA();
  // Skip the program's own name (quoted or not).
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  std::string arg;
  const bool quoted = *p == '"';
  if (quoted) ++p;
  while (*p && (quoted ? *p != '"' : (*p != ' ' && *p != '\t'))) arg += *p++;
  return arg;
}

// Offers to close the running instance; this process then ends in every case.
void AskRunningInstanceToClose() {
  const HWND running = FindWindowA(retracer::TRetracerForm::kClassName, nullptr);
  if (!running) return;
  const std::string text = retracer::win::LoadResString(IDS_CLOSE_EXISTING);
  const std::string caption = retracer::win::LoadResString(IDS_CONFIRM_CAPTION);
  if (MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    PostMessageA(running, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The application's hidden owner window: a tool window, so that the program has no taskbar button.
HWND CreateApplicationWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TRetracerApplication";
  RegisterClassA(&wc);
  // Its title, the program's file name without extension, is the caption of the error display.
  std::string title = retracer::ProgramPath().substr(retracer::ProgramFolder().size());
  title = title.substr(0, title.rfind('.'));
  const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  SetWindowTextW(window, retracer::win::WideFromUtf8(title).c_str());
  return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Created and tested in one step: two starts at the same moment cannot both find it missing (each would
  // save the settings file over the other's bookmarks).
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) {
    if (mutex) CloseHandle(mutex);
    AskRunningInstanceToClose();
    return 0;
  }

  retracer::InstallSystemCodePage();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);

  const HWND application = CreateApplicationWindow();
  const bool debugMode = retracer::LowerAscii(FirstArgument()) == "-keepmemoshown?";
  {
    retracer::TRetracerForm form(application, debugMode);
    retracer::win::SetErrorDisplay([&form](const std::string& text) { form.ShowErrorDisplay(text); });
    if (form.CreateForm()) {
      ShowWindow(form.hwnd(), SW_SHOWNOACTIVATE);
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (form.HandleAppMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    retracer::win::SetErrorDisplay(nullptr);
  }
  DestroyWindow(application);
  if (mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return 0;
}
