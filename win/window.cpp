// The window base class.
#include "win/window.h"

#include <exception>

#include "core/program_error.h"
#include "win/strings.h"

namespace retracer::win {
namespace {

// The display is a function-local static, so it exists on first use whatever the order of static
// initialisation. It stays empty until SetErrorDisplay sets it.
std::function<void(const std::string&)>& ErrorDisplay() {
  static std::function<void(const std::string&)> display;
  return display;
}

// The pending exception as text, for the error display.
std::string CurrentExceptionText() {
  try {
    // This rethrows the exception being handled, so it may only be called inside a catch block.
    throw;
  } catch (const std::exception& e) {
    return ErrorText(e);
  } catch (...) {
    return "Unexpected error.";
  }
}

}  // namespace

std::string ErrorText(const std::exception& e) {
  // Texts of ProgramFileError are already UTF-8. Any other what() text is taken as ANSI and
  // converted.
  if (dynamic_cast<const ProgramFileError*>(&e)) return e.what();
  return Utf8FromAnsi(e.what());
}

void SetErrorDisplay(std::function<void(const std::string&)> display) { ErrorDisplay() = std::move(display); }

void ShowUncaughtError(const std::string& text) {
  if (ErrorDisplay()) ErrorDisplay()(text);
}

void ShowCurrentException() { ShowUncaughtError(CurrentExceptionText()); }

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // The object is unhooked before DestroyWindow, so the messages sent during destruction go to
    // DefWindowProcA and not to an object being destroyed.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

HWND Window::Create(const char* className, const char* caption, DWORD style, DWORD exStyle, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, UINT classStyle, HBRUSH background,
                    HICON icon) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  // The class is registered only when it does not exist yet. The style, background and icon of the
  // first Create for a class therefore hold for all later windows of that class.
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
  // Passing this as the creation parameter lets Proc link the object to the window at WM_NCCREATE.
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
  // Messages that come before WM_NCCREATE find no object and get the default handling.
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  try {
    const LRESULT result = self->OnMessage(msg, wParam, lParam);
    // WM_NCDESTROY is the window's last message. Clearing hwnd_ keeps the destructor from
    // destroying the window a second time.
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (...) {
    ShowCurrentException();
    return 0;
  }
}

void ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so that the main loop also sees it and ends.
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace retracer::win
