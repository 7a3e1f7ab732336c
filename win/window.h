// The base of every window and modal dialog of the program: the system's procedure finds the object and
// forwards to one virtual OnMessage; no exception ever crosses back into Windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace retracer::win {

// Where exceptions that no handler caught are shown (the application's error display). Until one is set,
// they are dropped.
void SetErrorDisplay(std::function<void(const std::string&)> display);
void ShowUncaughtError(const std::string& text);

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

// A modal dialog from a dialog template: OnInit fills the controls, OnCommand handles them, End closes.
class ModalDialog {
 public:
  ModalDialog() = default;
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;
  virtual ~ModalDialog() = default;

  // The modal result (IDOK, IDCANCEL, ...), or -1 when the dialog could not be created.
  INT_PTR Run(HINSTANCE instance, int templateId, HWND owner);
  // The same from an in-memory template (for dialogs built by code).
  INT_PTR RunIndirect(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner);
  HWND hwnd() const { return hwnd_; }

 protected:
  virtual bool OnInit() { return true; }
  virtual bool OnCommand(int id, int code, HWND control);
  virtual INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void End(INT_PTR result) { EndDialog(hwnd_, result); }

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// Runs the pending messages of this thread's queue (the "process messages" step of long operations).
void ProcessMessages();

}  // namespace retracer::win
