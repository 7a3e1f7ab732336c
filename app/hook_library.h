// The seven functions of the hook library as the program calls them; bound from OVERHEAR.DLL at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "core/key_code.h"
#include "core/window_handle.h"

namespace retracer {

class HookLibrary {
 public:
  virtual ~HookLibrary() = default;

  // Fills the shared block and installs the hooks on the thread of `hostMain`.
  virtual bool InitDLL(WindowHandle notify, WindowHandle hostMain, WindowHandle hostTree, WindowHandle hostList,
                       WindowHandle keyGate) = 0;
  virtual bool UnhookDLL() = 0;
  virtual bool ChangeHookEnable(bool enable) = 0;
  virtual bool ChangeBeckyReceiveCancel(bool cancel) = 0;
  virtual std::string GetHookMsgString() = 0;
  virtual bool ChangeKeyScan(const KeySlots& keys) = 0;
  virtual bool ChangeMouseWheel(bool enable) = 0;

  // The layout of the shared block as the library's last InitDLL wrote it: 0 for a library of the first layout
  // (or none attached yet). Whatever goes beyond the seven exports is used only where this says the library
  // knows it; anything else falls back to what every library does.
  virtual uint32_t SharedLayoutVersion() { return 0; }
};

}  // namespace retracer
