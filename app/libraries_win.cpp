// Binding the program's libraries.
#include "app/libraries_win.h"

#include "resources/resource_ids.h"

namespace retracer {

// The hook library is bound first; its failure returns the string-table id before anything of
// Kernel32 is touched.
unsigned ProgramLibraries::Bind() {
  switch (hook.Bind("OVERHEAR.DLL")) {
    case BoundHookLibrary::BindResult::LibraryMissing: return IDS_NO_HOOK_LIBRARY;
    case BoundHookLibrary::BindResult::ExportMissing: return IDS_NO_HOOK_EXPORTS;
    case BoundHookLibrary::BindResult::Bound: break;
  }
  // Cleared first, so a system off the NT family returns with both functions unbound.
  remoteMemory = RemoteMemoryFunctions{};
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed version query counts as off the NT family and still returns 0.
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  kernel_.reset(LoadLibraryA("Kernel32.dll"));
  // On the NT family, Kernel32 not loading stops the program; a missing function alone does not.
  if (!kernel_) return IDS_NO_KERNEL32;
  // A missing function stays unbound; the remote buffer then takes its other way.
  remoteMemory.VirtualAllocEx = reinterpret_cast<RemoteMemoryFunctions::AllocFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel_.get(), "VirtualAllocEx")));
  remoteMemory.VirtualFreeEx = reinterpret_cast<RemoteMemoryFunctions::FreeFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel_.get(), "VirtualFreeEx")));
  return 0;
}

void ProgramLibraries::Unload() {
  hook.Unload();
  // The pointers are cleared before Kernel32 is released, so none outlives its module.
  remoteMemory = RemoteMemoryFunctions{};
  kernel_.reset();
}

}  // namespace retracer
