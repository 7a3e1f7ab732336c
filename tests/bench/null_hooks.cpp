// NULLHOOKS.DLL: the benchmark's baseline. The same three hooks as the hook library, installed the same way
// (from another process, for the host's one thread, with this module's handle), whose procedures only pass
// each event on. What a hook costs the host before it does anything.
#include <windows.h>

namespace {

HMODULE g_module = nullptr;
HHOOK g_hooks[3] = {};

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

extern "C" {

bool __stdcall InitDLL(HWND, HWND hostMain, HWND, HWND, HWND) {
  const DWORD thread = hostMain ? GetWindowThreadProcessId(hostMain, nullptr) : 0;
  if (thread == 0) return false;
  g_hooks[0] = SetWindowsHookExA(WH_GETMESSAGE, PassOn, g_module, thread);
  g_hooks[1] = SetWindowsHookExA(WH_KEYBOARD, PassOn, g_module, thread);
  g_hooks[2] = SetWindowsHookExA(WH_CBT, PassOn, g_module, thread);
  return g_hooks[0] != nullptr;
}

bool __stdcall UnhookDLL() {
  bool all = true;
  for (HHOOK& hook : g_hooks) {
    if (hook && !UnhookWindowsHookEx(hook)) all = false;
    hook = nullptr;
  }
  return all;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

}  // extern "C"
