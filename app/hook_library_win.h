// OVERHEAR.DLL loaded at run time and its seven exports bound by name.
#pragma once

#include "app/hook_library.h"
#include "win/handle.h"

namespace retracer {

class BoundHookLibrary final : public HookLibrary {
 public:
  enum class BindResult { Bound, LibraryMissing, ExportMissing };

  // Loads the library by its file name (the program's folder is searched first) and binds every export.
  // On ExportMissing the library stays loaded until the process ends.
  BindResult Bind(const char* fileName = "OVERHEAR.DLL");
  void Unload();
  bool IsBound() const { return bound_; }
  // Whether the library's shared block exists. The library creates it when it is loaded and says nothing
  // when it cannot (it may be loading inside the host); without it the hooks never work.
  bool SharedBlockAvailable() const;

  bool InitDLL(WindowHandle notify, WindowHandle hostMain, WindowHandle hostTree, WindowHandle hostList,
               WindowHandle keyGate) override;
  bool UnhookDLL() override;
  bool ChangeHookEnable(bool enable) override;
  bool ChangeBeckyReceiveCancel(bool cancel) override;
  std::string GetHookMsgString() override;
  bool ChangeKeyScan(const KeySlots& keys) override;
  bool ChangeMouseWheel(bool enable) override;
  uint32_t SharedLayoutVersion() override;

 private:
  using InitFn = bool(__stdcall*)(HWND, HWND, HWND, HWND, HWND);
  using VoidFn = bool(__stdcall*)();
  using FlagFn = bool(__stdcall*)(bool);
  using TextFn = const char*(__stdcall*)();
  using KeysFn = bool(__stdcall*)(const TKeyCode*);

  win::Library module_;
  bool bound_ = false;
  InitFn init_ = nullptr;
  VoidFn unhook_ = nullptr;
  FlagFn hookEnable_ = nullptr;
  FlagFn receiveCancel_ = nullptr;
  TextFn hookMsgString_ = nullptr;
  KeysFn keyScan_ = nullptr;
  FlagFn mouseWheel_ = nullptr;
};

}  // namespace retracer
