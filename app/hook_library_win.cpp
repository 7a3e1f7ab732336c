// Binding of the hook library's exports.
#include "app/hook_library_win.h"

#include "hook/shared_block.h"

namespace retracer {
namespace {

// Converts the FARPROC through void* to the typed pointer; returns false and leaves `out` null
// when the library has no export of that name.
template <typename Fn>
bool BindExport(HMODULE module, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

// A read-only view of the library's shared block; empty when there is none.
class BlockView {
 public:
  // Opens the block by name for reading only; when no mapping of that name exists, mapping_ stays
  // empty, nothing is mapped and get() returns null.
  BlockView() : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, overhear::kSharedBlockName)) {
    if (mapping_) view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, overhear::kSharedBlockSize));
  }
  const overhear::TOverhearShared* get() const { return static_cast<const overhear::TOverhearShared*>(view_.get()); }

 private:
  win::Handle mapping_;
  win::MappedView view_;
};

}  // namespace

BoundHookLibrary::BindResult BoundHookLibrary::Bind(const char* fileName) {
  module_.reset(LoadLibraryA(fileName));
  if (!module_) return BindResult::LibraryMissing;
  const HMODULE m = module_.get();
  // BindExport is on the left of each && so every export is looked up even after one fails; `all`
  // ends true only when all seven were found.
  bool all = BindExport(m, "InitDLL", init_);
  all = BindExport(m, "UnhookDLL", unhook_) && all;
  all = BindExport(m, "GetHookMsgString", hookMsgString_) && all;
  all = BindExport(m, "ChangeHookEnable", hookEnable_) && all;
  all = BindExport(m, "ChangeBeckyReceiveCancel", receiveCancel_) && all;
  all = BindExport(m, "ChangeKeyScan", keyScan_) && all;
  all = BindExport(m, "ChangeMouseWheel", mouseWheel_) && all;
  if (!all) {
    // The library stays loaded; nothing of it is called.
    (void)module_.release();
    // bound_ stays false, so every wrapper below returns false or an empty string without calling
    // into the library.
    return BindResult::ExportMissing;
  }
  bound_ = true;
  return BindResult::Bound;
}

// bound_ is cleared before the module is freed, so no wrapper reaches a pointer into an unloaded
// library.
void BoundHookLibrary::Unload() {
  bound_ = false;
  module_.reset();
}

bool BoundHookLibrary::InitDLL(WindowHandle notify, WindowHandle hostMain, WindowHandle hostTree,
                               WindowHandle hostList, WindowHandle keyGate) {
  // bound_ is tested first: the function pointers are only called after Bind found all seven.
  return bound_ &&
         init_(win::Hwnd(notify), win::Hwnd(hostMain), win::Hwnd(hostTree), win::Hwnd(hostList), win::Hwnd(keyGate));
}

bool BoundHookLibrary::UnhookDLL() { return bound_ && unhook_(); }
bool BoundHookLibrary::ChangeHookEnable(bool enable) { return bound_ && hookEnable_(enable); }
bool BoundHookLibrary::ChangeBeckyReceiveCancel(bool cancel) { return bound_ && receiveCancel_(cancel); }
std::string BoundHookLibrary::GetHookMsgString() {
  const char* text = bound_ ? hookMsgString_() : nullptr;
  // A null text from the library, or an unbound library, reads as an empty string.
  return text ? text : "";
}
bool BoundHookLibrary::ChangeKeyScan(const KeySlots& keys) { return bound_ && keyScan_(keys.data()); }
bool BoundHookLibrary::ChangeMouseWheel(bool enable) { return bound_ && mouseWheel_(enable); }

// Maps and unmaps a fresh view on each call; nothing is kept between calls.
bool BoundHookLibrary::SharedBlockAvailable() const { return BlockView().get() != nullptr; }

uint32_t BoundHookLibrary::SharedLayoutVersion() {
  // This thread is the block's only writer, so a plain copy is a consistent one.
  const BlockView view;
  // No block reads as 0, the same as a library of the first layout.
  return view.get() ? overhear::FilledLayoutVersion(*view.get()) : 0;
}

}  // namespace retracer
