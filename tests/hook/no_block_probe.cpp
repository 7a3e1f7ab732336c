// HOOK_NOBLOCK_PROBE.EXE: loads the hook library in a process where its shared block cannot be created (an
// object of another kind holds the name) and checks every export's answer. The exit code has one bit for each
// answer that was not as documented; 3 means the name was already a block held by another process.
#include <windows.h>

#include <cstring>

#include "tests/hook/overhear_api.h"

int main(int argc, char** argv) {
  if (argc < 2) return 0x100;
  HANDLE squat = CreateMutexA(nullptr, FALSE, overhear::kSharedBlockName);
  if (!squat) return 3;

  hooktest::OverhearApi api(argv[1]);
  if (!api.bound()) return 0x200;

  HWND own = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const uint16_t keys[16] = {0x125};
  int failures = 0;
  if (!api.GetHookMsgString() || std::strcmp(api.GetHookMsgString(), "RetracerWMessage") != 0) failures |= 1;
  if (!api.ChangeHookEnable(true)) failures |= 2;
  if (!api.ChangeBeckyReceiveCancel(true)) failures |= 4;
  if (!api.ChangeKeyScan(keys)) failures |= 8;
  if (!api.ChangeMouseWheel(true)) failures |= 0x10;
  if (api.InitDLL(own, own, own, own, own)) failures |= 0x20;
  if (!api.UnhookDLL()) failures |= 0x40;
  DestroyWindow(own);
  CloseHandle(squat);
  return failures;
}
