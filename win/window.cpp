// Window and dialog base classes.
#include "win/window.h"

#include <exception>

namespace retracer::win {
namespace {

std::function<void(const std::string&)>& ErrorDisplay() {
  static std::function<void(const std::string&)> display;
  return display;
}

// The pending exception as text, for the error display.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unexpected error.";
  }
}

}  // namespace

void SetErrorDisplay(std::function<void(const std::string&)> display) { ErrorDisplay() = std::move(display); }

void ShowUncaughtError(const std::string& text) {
  if (ErrorDisplay()) ErrorDisplay()(text);
}

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

HWND Window::Create(const char* className, const char* caption, DWORD style, DWORD exStyle, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, UINT classStyle, HBRUSH background,
                    HICON icon) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  if (!GetClassInfoExA(instance, className, &wc)) {
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = background ? background : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = icon;
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
  }
  return CreateWindowExA(exStyle, className, caption, style, x, y, width, height, parent, menuOrId, instance, this);
}

LRESULT Window::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT CALLBACK Window::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self) self->hwnd_ = hwnd;
  }
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  try {
    const LRESULT result = self->OnMessage(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (...) {
    ShowUncaughtError(CurrentExceptionText());
    return 0;
  }
}

INT_PTR ModalDialog::Run(HINSTANCE instance, int templateId, HWND owner) {
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR ModalDialog::RunIndirect(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner) {
  return DialogBoxIndirectParamA(instance, tmpl, owner, Proc, reinterpret_cast<LPARAM>(this));
}

bool ModalDialog::OnCommand(int id, int, HWND) {
  if (id == IDOK || id == IDCANCEL) {
    End(id);
    return true;
  }
  return false;
}

INT_PTR ModalDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return OnInit() ? TRUE : FALSE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK ModalDialog::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ModalDialog* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<ModalDialog*>(lParam);
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    if (self) self->hwnd_ = hwnd;
  }
  if (!self) return FALSE;
  try {
    return self->OnMessage(msg, wParam, lParam);
  } catch (...) {
    ShowUncaughtError(CurrentExceptionText());
    return FALSE;
  }
}

void ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace retracer::win
