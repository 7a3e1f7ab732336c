// HOOK_INSTALLER.EXE: plays a Retracer that is about to die. Loads the hook library, attaches to the host's
// windows given on the command line (decimal handles: main, tree, list, key gate) with its own notification
// window, binds Alt+Left, turns the receive cancel and the wheel redirection on, then titles its window
// "ready" and waits to be ended from outside.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "tests/hook/overhear_api.h"

namespace {

HWND Arg(char* text) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(text, nullptr, 10))); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  hooktest::OverhearApi api(argv[1]);
  if (!api.bound()) return 3;
  HWND notify = CreateWindowExA(0, "STATIC", "installing", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!api.InitDLL(notify, Arg(argv[2]), Arg(argv[3]), Arg(argv[4]), Arg(argv[5]))) return 4;
  const uint16_t keys[16] = {0x100 | VK_LEFT};
  api.ChangeKeyScan(keys);
  api.ChangeBeckyReceiveCancel(true);
  api.ChangeMouseWheel(true);
  SetWindowTextA(notify, "ready");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
