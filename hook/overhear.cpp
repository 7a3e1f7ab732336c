// OVERHEAR.DLL: library load and unload, and the seven exports through which Retracer fills the shared block
// and installs the hooks. Built without the C runtime: DllMain is the entry point.
#include <windows.h>

#include <cstdint>

#include "hook/hook_procs.h"
#include "hook/shared_access.h"
#include "hook/shared_block.h"

namespace overhear {
namespace {

HMODULE g_module = nullptr;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }
uint32_t Value(HHOOK hook) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook)); }
HHOOK Hook(uint32_t value) { return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(value)); }

// A handle of 0 is a hook that was never installed: nothing to remove.
bool Unhook(uint32_t hook) { return hook == 0 || UnhookWindowsHookEx(Hook(hook)) != 0; }

// A setter whose block cannot be opened changes nothing.
void SetFlag(uint8_t TOverhearShared::*flag, bool value) {
  SharedView view;
  if (!view) return;
  BlockChange change(view.get());
  view.get()->*flag = value ? 1 : 0;
}

}  // namespace
}  // namespace overhear

using namespace overhear;

extern "C" {

bool __stdcall InitDLL(HWND notify, HWND hostMain, HWND hostTree, HWND hostList, HWND keyGate) {
  SharedView view;
  const DWORD thread = hostMain ? GetWindowThreadProcessId(hostMain, nullptr) : 0;
  if (!view || thread == 0) return false;
  TOverhearShared* b = view.get();
  // Hooks of an earlier attach that were never removed (that Retracer ended without UnhookDLL, and its hooks
  // stayed with the host) would report everything a second time: they go first. After a normal detach the
  // handles are stale and the removal simply fails.
  Unhook(b->GetMsgHook);
  Unhook(b->KeyboardHook);
  Unhook(b->CbtHook);
  {
    BlockChange change(b);
    b->NotifyWnd = Value(notify);
    b->HostMainWnd = Value(hostMain);
    b->HostTreeWnd = Value(hostTree);
    b->HostListWnd = Value(hostList);
    b->KeyGateWnd = Value(keyGate);
    b->HookEnabled = 1;
    b->ReceiveCancel = 0;
    b->MouseWheel = 0;
    // The message id goes in before the hooks, whose first events may come at once.
    b->HookMsg = RegisterWindowMessageA(kHookMessageName);
    b->LayoutVersion = kLayoutVersion;
  }
  // A new attach starts the exchange afresh: no report is marked waiting, no search asked, and the hooks
  // that run in the host say which library they come from.
  {
    volatile uint32_t* words = reinterpret_cast<volatile uint32_t*>(ExchangeOf(b));
    for (uint32_t i = 0; i < sizeof(TOverhearExchange) / 4; ++i) words[i] = 0;
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
  }
  const HHOOK getMsg = SetWindowsHookExA(WH_GETMESSAGE, GetMsgHookProc, g_module, thread);
  const HHOOK keyboard = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, g_module, thread);
  const HHOOK cbt = SetWindowsHookExA(WH_CBT, CbtHookProc, g_module, thread);
  {
    BlockChange change(b);
    b->GetMsgHook = Value(getMsg);
    b->KeyboardHook = Value(keyboard);
    b->CbtHook = Value(cbt);
    b->LayoutStamp = Value(getMsg);
  }
  return getMsg != nullptr;
}

// The handles stay in the block, so a second call finds them already removed and reports false.
bool __stdcall UnhookDLL() {
  SharedView view;
  if (!view) return true;
  const TOverhearShared* b = view.get();
  return Unhook(b->GetMsgHook) && Unhook(b->KeyboardHook) && Unhook(b->CbtHook);
}

bool __stdcall ChangeHookEnable(bool enable) {
  SetFlag(&TOverhearShared::HookEnabled, enable);
  return true;
}

bool __stdcall ChangeBeckyReceiveCancel(bool cancel) {
  SetFlag(&TOverhearShared::ReceiveCancel, cancel);
  return true;
}

const char* __stdcall GetHookMsgString() { return kHookMessageName; }

bool __stdcall ChangeKeyScan(const uint16_t* keys) {
  if (!keys) return true;
  SharedView view;
  if (!view) return true;
  // All sixteen in one change: a reader sees the old table or the new one, never a mix.
  BlockChange change(view.get());
  for (int i = 0; i < 16; ++i) view->Keys[i] = keys[i];
  return true;
}

bool __stdcall ChangeMouseWheel(bool enable) {
  SetFlag(&TOverhearShared::MouseWheel, enable);
  return true;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    ForgetLastKnownHooks();
    // Without the block the library stays loaded and every export and hook answers as documented for that
    // case. No message box here: this may be the host's process, under the loader lock, and a box would run
    // a modal loop inside the user's mail client. Retracer finds the block missing and says so itself.
    OpenProcessResources();
  } else if (reason == DLL_PROCESS_DETACH) {
    CloseProcessResources();
  }
  return TRUE;
}

}  // extern "C"
