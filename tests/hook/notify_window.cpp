// The notification collector of the hook library's tests.
#include "tests/hook/notify_window.h"

#include <cstdio>

namespace hooktest {

// Builds one line of text from the notes, each as "(w, 0xl) " with a trailing space. For example,
// a note with w 3 and l 255 gives "(3, 0xff) ", and no notes give an empty string.
std::string Describe(const std::vector<Note>& notes) {
  std::string text;
  for (const Note& n : notes) {
    char item[48];
    std::snprintf(item, sizeof item, "(%d, 0x%lx) ", static_cast<int>(n.w), static_cast<unsigned long>(n.l));
    text += item;
  }
  return text;
}

NotifyWindow::NotifyWindow(const char* title, int x, int y, int width, int height)
    : hookMessage_(RegisterWindowMessageA("RetracerWMessage")) {
  // The static local's initializer registers the window class once per process, and every later
  // NotifyWindow reuses it. The returned atom is not checked.
  static const ATOM cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "HookTestNotify";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  // Passing `this` as the creation parameter lets Proc store the object at WM_NCCREATE, before any
  // hook message can arrive.
  hwnd_ = CreateWindowExA(0, "HookTestNotify", title, WS_POPUP | WS_CAPTION, x, y, width, height, nullptr, nullptr,
                          GetModuleHandleA(nullptr), this);
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  // Handles the messages queued by creating and showing the window before the constructor returns.
  Pump();
}

NotifyWindow::~NotifyWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

std::vector<uint32_t> NotifyWindow::With(int32_t w) const {
  std::vector<uint32_t> out;
  for (const Note& n : notes_)
    if (n.w == w) out.push_back(n.l);
  return out;
}

bool NotifyWindow::Has(int32_t w, uint32_t l) const {
  for (const Note& n : notes_)
    if (n.w == w && n.l == l) return true;
  return false;
}

void NotifyWindow::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LRESULT CALLBACK NotifyWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Before WM_NCCREATE stores the pointer, GWLP_USERDATA is zero, so `self` is null and those
  // messages go straight to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<NotifyWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && message == self->hookMessage_) {
    // wParam is cut to a signed 32-bit W and lParam to an unsigned 32-bit L.
    self->notes_.push_back(Note{static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam)});
    return 0;
  }
  // Any WINDOWPOS without SWP_NOZORDER counts, from creation on, so changes made while the
  // constructor shows the window are included until ClearRaised.
  if (self && message == WM_WINDOWPOSCHANGED &&
      !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER))
    ++self->raised_;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace hooktest
