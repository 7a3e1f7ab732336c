// OVERHEAR.DLL: the shared block and the seven exports. The hook procedures live in hook_procs.cpp.
#include <windows.h>

#include <cstring>

#include "core/host_labels.h"
#include "hook/hook_procs.h"
#include "hook/shared_block.h"

namespace overhear {

HMODULE g_module = nullptr;
HANDLE g_mapping = nullptr;  // kept from load to unload, so the block lives as long as this process holds us

SharedView::SharedView() {
  handle_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kSharedBlockName);
  if (!handle_) return;
  block_ = static_cast<TOverhearShared*>(MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!block_) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
}

SharedView::~SharedView() {
  if (block_) UnmapViewOfFile(block_);
  if (handle_) CloseHandle(handle_);
}

}  // namespace overhear

using namespace overhear;

extern "C" {

bool __stdcall InitDLL(HWND notify, HWND hostMain, HWND hostTree, HWND hostList,
                                             HWND keyGate) {
  SharedView view;
  const DWORD thread = hostMain ? GetWindowThreadProcessId(hostMain, nullptr) : 0;
  if (!view || thread == 0) return false;
  TOverhearShared* b = view.get();
  b->NotifyWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notify));
  b->HostMainWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hostMain));
  b->HostTreeWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hostTree));
  b->HostListWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hostList));
  b->KeyGateWnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(keyGate));
  b->HookEnabled = 1;
  b->ReceiveCancel = 0;
  b->MouseWheel = 0;
  const HHOOK getMsg = SetWindowsHookExA(WH_GETMESSAGE, GetMsgHookProc, g_module, thread);
  const HHOOK keyboard = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, g_module, thread);
  const HHOOK cbt = SetWindowsHookExA(WH_CBT, CbtHookProc, g_module, thread);
  b->GetMsgHook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(getMsg));
  b->KeyboardHook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(keyboard));
  b->CbtHook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cbt));
  b->HookMsg = RegisterWindowMessageA(kHookMessageName);
  return getMsg != nullptr;
}

bool __stdcall UnhookDLL() {
  SharedView view;
  if (!view) return true;
  const TOverhearShared* b = view.get();
  if (!UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<uintptr_t>(b->GetMsgHook)))) return false;
  if (!UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<uintptr_t>(b->KeyboardHook)))) return false;
  return UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<uintptr_t>(b->CbtHook))) != 0;
}

bool __stdcall ChangeHookEnable(bool enable) {
  if (SharedView view; view) view.get()->HookEnabled = enable ? 1 : 0;
  return true;
}

bool __stdcall ChangeBeckyReceiveCancel(bool cancel) {
  if (SharedView view; view) view.get()->ReceiveCancel = cancel ? 1 : 0;
  return true;
}

const char* __stdcall GetHookMsgString() { return kHookMessageName; }

bool __stdcall ChangeKeyScan(const uint16_t* keys) {
  if (!keys) return true;
  if (SharedView view; view) std::memcpy(view.get()->Keys, keys, sizeof view.get()->Keys);
  return true;
}

bool __stdcall ChangeMouseWheel(bool enable) {
  if (SharedView view; view) view.get()->MouseWheel = enable ? 1 : 0;
  return true;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    ForgetLastKnownHooks();
    g_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSharedBlockSize,
                                   kSharedBlockName);
    if (!g_mapping) MessageBoxA(nullptr, retracer::kJaNoSharedMemory, "OVERHEAR.DLL", MB_ICONWARNING);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_mapping) CloseHandle(g_mapping);
    g_mapping = nullptr;
  }
  return TRUE;
}

}  // extern "C"
