// Retracer's side of the hook library in the tests: a window that collects the notifications posted to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hooktest {

struct Note {
  int32_t w;
  uint32_t l;
  bool operator==(const Note& o) const { return w == o.w && l == o.l; }
};

std::string Describe(const std::vector<Note>& notes);

// A visible top-level window (shown without activation) that records every "RetracerWMessage" it receives.
// Notes arrive as this thread takes them from its queue: call Pump (or e2e::WaitUntil, which pumps).
class NotifyWindow {
 public:
  NotifyWindow(const char* title, int x, int y, int width, int height);
  ~NotifyWindow();
  NotifyWindow(const NotifyWindow&) = delete;
  NotifyWindow& operator=(const NotifyWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  const std::vector<Note>& notes() const { return notes_; }
  // The notes whose W is `w`, in order.
  std::vector<uint32_t> With(int32_t w) const;
  bool Has(int32_t w, uint32_t l) const;
  void Clear() { notes_.clear(); }
  // How often the window's place in the z-order was changed since the last ClearRaised.
  int raised() const { return raised_; }
  void ClearRaised() { raised_ = 0; }

  static void Pump();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  UINT hookMessage_ = 0;
  std::vector<Note> notes_;
  int raised_ = 0;
};

}  // namespace hooktest
