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
  bool ChangeHookEnable(bool enable) override { return Switch("ChangeHookEnable", enable, reportsOn); }
  bool ChangeBeckyReceiveCancel(bool cancel) override {
    return Switch("ChangeBeckyReceiveCancel", cancel, receiveCancel);
  }
  std::string GetHookMsgString() override { return "RetracerWMessage"; }
  bool ChangeKeyScan(const KeySlots& slots) override {
    calls.push_back("ChangeKeyScan");
    keys = slots;
    return true;
  }
  bool ChangeMouseWheel(bool enable) override { return Switch("ChangeMouseWheel", enable, mouseWheel); }

 private:
  bool Switch(const char* name, bool value, bool& state) {
    calls.push_back(std::string(name) + (value ? " 1" : " 0"));
    state = value;
    return true;
  }
};

}  // namespace retracer::testing
