// OVERHEAR.DLL as Retracer uses it: loaded at run time and its seven exports bound by name; plus a look at the
// shared block from outside, for the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "hook/shared_block.h"

namespace hooktest {

class OverhearApi {
 public:
  using InitFn = bool(__stdcall*)(HWND, HWND, HWND, HWND, HWND);
  using VoidFn = bool(__stdcall*)();
  using FlagFn = bool(__stdcall*)(bool);
  using TextFn = const char*(__stdcall*)();
  using KeysFn = bool(__stdcall*)(const uint16_t*);

  explicit OverhearApi(const std::string& path) {
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return;
    Bind("InitDLL", InitDLL);
    Bind("UnhookDLL", UnhookDLL);
    Bind("ChangeHookEnable", ChangeHookEnable);
    Bind("ChangeBeckyReceiveCancel", ChangeBeckyReceiveCancel);
    Bind("GetHookMsgString", GetHookMsgString);
    Bind("ChangeKeyScan", ChangeKeyScan);
    Bind("ChangeMouseWheel", ChangeMouseWheel);
  }
  ~OverhearApi() {
    if (module_) FreeLibrary(module_);
  }
  OverhearApi(const OverhearApi&) = delete;
  OverhearApi& operator=(const OverhearApi&) = delete;

  bool bound() const {
    return module_ && InitDLL && UnhookDLL && ChangeHookEnable && ChangeBeckyReceiveCancel && GetHookMsgString &&
           ChangeKeyScan && ChangeMouseWheel;
  }
  HMODULE module() const { return module_; }

  InitFn InitDLL = nullptr;
  VoidFn UnhookDLL = nullptr;
  FlagFn ChangeHookEnable = nullptr;
  FlagFn ChangeBeckyReceiveCancel = nullptr;
  TextFn GetHookMsgString = nullptr;
  KeysFn ChangeKeyScan = nullptr;
  FlagFn ChangeMouseWheel = nullptr;

 private:
  template <typename Fn>
  void Bind(const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  HMODULE module_ = nullptr;
};

// A copy of the shared block as it is now; `found` is false when no process holds it.
struct BlockSnapshot {
  bool found = false;
  overhear::TOverhearShared fields{};
  unsigned char bytes[overhear::kSharedBlockSize] = {};
};

inline BlockSnapshot ReadBlock() {
  BlockSnapshot s;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, overhear::kSharedBlockName);
  if (!mapping) return s;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, overhear::kSharedBlockSize)) {
    std::memcpy(s.bytes, view, sizeof s.bytes);
    std::memcpy(&s.fields, view, sizeof s.fields);
    s.found = true;
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return s;
}

// Writes bytes into the block directly, as a test's way to put it into a known state.
inline bool WriteBlock(size_t offset, const void* data, size_t size) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, overhear::kSharedBlockName);
  if (!mapping) return false;
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, overhear::kSharedBlockSize);
  if (view) {
    std::memcpy(static_cast<char*>(view) + offset, data, size);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return view != nullptr;
}

}  // namespace hooktest
