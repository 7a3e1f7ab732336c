// The hook library as a record of the calls made to it, and of the switches it holds now: a test sees what
// a command switched on and whether it switched it off again on every way out.
#pragma once

#include <string>
#include <vector>

#include "app/hook_library.h"

namespace retracer::testing {

class RecordingHookLibrary final : public HookLibrary {
 public:
  std::vector<std::string> calls;
  bool hooked = false;
  bool reportsOn = false;      // ChangeHookEnable
  bool receiveCancel = false;  // ChangeBeckyReceiveCancel
  KeySlots keys{};
  bool mouseWheel = false;

  bool InitDLL(WindowHandle notify, WindowHandle hostMain, WindowHandle hostTree, WindowHandle hostList,
               WindowHandle keyGate) override {
    calls.push_back("InitDLL " + std::to_string(notify) + " " + std::to_string(hostMain) + " " +
                    std::to_string(hostTree) + " " + std::to_string(hostList) + " " + std::to_string(keyGate));
    hooked = true;
    return true;
  }
  bool UnhookDLL() override {
    calls.push_back("UnhookDLL");
    hooked = false;
    return true;
  }
  bool ChangeHookEnable(bool enable) override {
    calls.push_back(std::string("ChangeHookEnable ") + (enable ? "1" : "0"));
    reportsOn = enable;
    return true;
  }
  bool ChangeBeckyReceiveCancel(bool cancel) override {
    calls.push_back(std::string("ChangeBeckyReceiveCancel ") + (cancel ? "1" : "0"));
    receiveCancel = cancel;
    return true;
  }
  std::string GetHookMsgString() override { return "RetracerWMessage"; }
  bool ChangeKeyScan(const KeySlots& slots) override {
    calls.push_back("ChangeKeyScan");
    keys = slots;
    return true;
  }
  bool ChangeMouseWheel(bool enable) override {
    calls.push_back(std::string("ChangeMouseWheel ") + (enable ? "1" : "0"));
    mouseWheel = enable;
    return true;
  }
};

}  // namespace retracer::testing
