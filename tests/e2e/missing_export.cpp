// A hook library without ChangeMouseWheel: the other six exports exist and do nothing.
#include <windows.h>

extern "C" {
bool __stdcall InitDLL(HWND, HWND, HWND, HWND, HWND) { return false; }
bool __stdcall UnhookDLL() { return true; }
bool __stdcall ChangeHookEnable(bool) { return true; }
bool __stdcall ChangeBeckyReceiveCancel(bool) { return true; }
const char* __stdcall GetHookMsgString() { return "RetracerWMessage"; }
bool __stdcall ChangeKeyScan(const void*) { return true; }
}
