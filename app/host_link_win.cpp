// Attaching to the host and keeping the main window beside it.
#include "app/host_link_win.h"

#include "app/hook_setup.h"
#include "core/code_page.h"
#include "core/host_labels.h"
#include "host/host_windows_win.h"
#include "win/handle.h"

namespace retracer {
namespace {

// Attaching waits for the host to be ready for input; a host that stays busy this long is tried again at a
// later tick instead of freezing this program.
constexpr DWORD kInputIdleMs = 30000;

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

}  // namespace

bool HostLink::Connect(const TRetracerSettings& settings) {
  FindHostWindows(host_);
  if (host_.MainFrame == 0) return false;
  if (!HostWindowsComplete(host_)) {
    host_.MainFrame = 0;
    return false;
  }
  DWORD pid = 0;
  const DWORD hostThread = GetWindowThreadProcessId(win::Hwnd(host_.MainFrame), &pid);
  win::Handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (process && WaitForInputIdle(process.get(), kInputIdleMs) == WAIT_TIMEOUT) {
    host_.MainFrame = 0;
    return false;
  }
  AttachThreadInput(hostThread, GetCurrentThreadId(), TRUE);
  if (process) WaitForInputIdle(process.get(), kInputIdleMs);
  if (GetHostState() == -1) {
    host_.MainFrame = 0;
    return false;
  }
  InstallHooks(hook_, win::HandleOf(form_), host_, settings);
  return true;
}

void HostLink::Disconnect() {
  hook_.UnhookDLL();
  host_.Clear();
}

int HostLink::GetHostState() const {
  const HWND main = win::Hwnd(host_.MainFrame);
  if (!IsWindow(main)) return -1;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(main, &wp);
  if (wp.showCmd == SW_HIDE || wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_SHOWMINNOACTIVE) return 0;
  // A minimised window whose placement was not updated yet is minimised all the same.
  if (IsIconic(main)) return 0;
  return IsWindowVisible(win::Hwnd(host_.MailList)) ? 1 : 0;
}

bool HostLink::HostGone() const { return host_.MainFrame != 0 && !IsWindow(win::Hwnd(host_.MainFrame)); }

void HostLink::DockToHost(int position) const {
  if (GetHostState() != 1) return;
  RECT self;
  GetWindowRect(form_, &self);
  const int width = self.right - self.left;
  RECT r;
  switch (position) {
    case 1:
      if (!IsWindow(win::Hwnd(host_.FirstToolbar))) return;
      GetWindowRect(win::Hwnd(host_.FirstToolbar), &r);
      SetLeftTop(r.right - width - 35, r.top + 7);
      break;
    case 2:
      if (!IsWindow(win::Hwnd(host_.MailInfoButton))) return;
      GetWindowRect(win::Hwnd(host_.MailInfoButton), &r);
      SetLeftTop(r.left - width, r.top);
      break;
    default: break;
  }
}

void HostLink::KeepAboveHost() const {
  const HWND front = GetForegroundWindow();
  const HWND main = win::Hwnd(host_.MainFrame);
  char title[256] = {};
  GetWindowTextA(front, title, 255);
  const bool searchWindow =
      front && main && ProcessOf(front) == ProcessOf(main) &&
      (SystemCodePage().Contains(title, kJaSearchResult) || SystemCodePage().Contains(title, "Search Result"));
  if ((searchWindow || front == form_ || (front && front == main)) && IsWindowVisible(form_)) RaiseToTop();
}

void HostLink::ReturnFocusToHost() const {
  if (GetHostState() == 1) SetForegroundWindow(win::Hwnd(host_.MainFrame));
}

void HostLink::HandActivationToHost() const {
  if (host_.MainFrame == 0 || !IsWindowVisible(form_)) return;
  SetForegroundWindow(win::Hwnd(host_.MainFrame));
  KeepAboveHost();
}

void HostLink::ShowForm(bool show) const {
  if (show == (IsWindowVisible(form_) != 0)) return;
  ShowWindow(form_, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  // Shown again beside the host (at attach, or with the host restored), it belongs above the host.
  if (show) RaiseToTop();
}

void HostLink::RaiseToTop() const {
  // To the top of the ordinary windows, without activation. Through the topmost band and back rather than
  // HWND_TOP: a window the system already counts as the top one is not raised again by HWND_TOP, and where
  // the screen's own stacking has lagged behind (a host window mapped after ours, under Wine) it would stay
  // hidden.
  const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(form_, HWND_TOPMOST, 0, 0, 0, 0, flags);
  SetWindowPos(form_, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
  StayOutOfTopmostBand();
}

void HostLink::StayOutOfTopmostBand() const {
  // Above the host only: a window left in the topmost band floats over every other program. Whatever put it
  // there, it goes back among the ordinary windows, without moving.
  if ((GetWindowLongA(form_, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) return;
  SetWindowPos(form_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void HostLink::SetLeftTop(int left, int top) const {
  SetWindowPos(form_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostLink::EnableMdiWindow(bool enable) const {
  if (host_.MdiWindow != 0) EnableWindow(win::Hwnd(host_.MdiWindow), enable ? TRUE : FALSE);
}

void HostLink::BringHostToForeground() const {
  if (host_.MainFrame != 0) SetForegroundWindow(win::Hwnd(host_.MainFrame));
}

void HostLink::SendHostCommand(int command) const {
  if (host_.MainFrame != 0) SendMessageA(win::Hwnd(host_.MainFrame), WM_COMMAND, static_cast<WPARAM>(command), 0);
}

}  // namespace retracer
