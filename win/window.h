// The base of every window of the program: the system's procedure finds the object and forwards to one
// virtual OnMessage; no exception ever crosses back into Windows. Dialogs have their own base (win/dialog.h).
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace retracer::win {

// Where exceptions that no handler caught are shown (the application's error display), with their text in
// UTF-8. Until one is set, they are dropped.
void SetErrorDisplay(std::function<void(const std::string&)> display);
void ShowUncaughtError(const std::string& text);
// Inside a catch block: the exception being handled, on the error display.
void ShowCurrentException();
// An exception's text in UTF-8 (errors about the program's own files are; the others are ANSI text).
std::string ErrorText(const std::exception& e);

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }

  // Registers the class once (the system procedure of this base) and creates the window.
  HWND Create(const char* className, const char* caption, DWORD style, DWORD exStyle, int x, int y, int width,
              int height, HWND parent, HMENU menuOrId, UINT classStyle = CS_DBLCLKS, HBRUSH background = nullptr,
              HICON icon = nullptr);

 protected:
  virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(hwnd_, msg, wParam, lParam); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// Runs the pending messages of this thread's queue (the "process messages" step of long operations).
void ProcessMessages();

}  // namespace retracer::win
