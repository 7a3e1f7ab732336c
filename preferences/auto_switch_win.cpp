// The host's Preferences dialog through its windows: the menu command that opens it, the walk over its
// controls, the page change and the clicks.
#include "preferences/auto_switch_win.h"

#include <commctrl.h>

#include <string>

#include "core/window_handle.h"

namespace retracer {
namespace {

// The integer handle is turned back into an HWND by way of uintptr_t.
HWND H(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }

std::string ClassOf(HWND h) {
  // The zeroed buffer gives an empty name when the call fails; longer names are cut to 255
  // characters.
  char text[256] = {};
  GetClassNameA(h, text, sizeof text);
  return text;
}

std::string CaptionOf(HWND h) {
  char text[256] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

// Returning TRUE lets EnumChildWindows go on over every descendant, so a later match overwrites an
// earlier one.
BOOL CALLBACK CollectOne(HWND child, LPARAM param) {
  auto* controls = reinterpret_cast<PreferencesControls*>(param);
  CollectPreferencesControl(*controls, static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(child)), ClassOf(child),
                            CaptionOf(child));
  return TRUE;
}

}  // namespace

bool WindowsHostPreferences::IsHostReceiving() { return retracer::IsHostReceiving(host_, windows_); }

bool WindowsHostPreferences::MdiEnabled() {
  return host_.MdiWindow != 0 && IsWindow(H(host_.MdiWindow)) && IsWindowEnabled(H(host_.MdiWindow));
}

void WindowsHostPreferences::EnableMdi(bool enable) {
  if (host_.MdiWindow != 0) EnableWindow(H(host_.MdiWindow), enable ? TRUE : FALSE);
}

void WindowsHostPreferences::OpenPreferences() {
  // The command is posted, so the call returns at once and Drive can poll for the dialog.
  if (host_.MainFrame != 0) PostMessageA(H(host_.MainFrame), WM_COMMAND, kHostCmdPreferences, 0);
}

void WindowsHostPreferences::ProcessMessages() {
  if (processMessages_) processMessages_();
}

void WindowsHostPreferences::Pause() {
  // Sleeps until a message arrives or a little time has passed, then handles what came.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  ProcessMessages();
}

void WindowsHostPreferences::CollectControls(WindowHandle dialog, PreferencesControls& controls) {
  if (!IsWindow(H(dialog))) return;
  EnumChildWindows(H(dialog), CollectOne, reinterpret_cast<LPARAM>(&controls));
}

int WindowsHostPreferences::SelectedPage(WindowHandle tab) {
  // TCM_GETCURSEL gives -1 when no tab is selected, which never equals kMailCheckPage, so the page
  // is then shown.
  return static_cast<int>(SendMessageA(H(tab), TCM_GETCURSEL, 0, 0));
}

void WindowsHostPreferences::ShowPage(WindowHandle tab, int page) {
  PostMessageA(H(tab), TCM_SETCURFOCUS, static_cast<WPARAM>(page), 0);
}

// The click is sent, so this returns only after the host's button has handled it.
void WindowsHostPreferences::Click(WindowHandle button) { SendMessageA(H(button), BM_CLICK, 0, 0); }

}  // namespace retracer
