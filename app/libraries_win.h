// The libraries the program binds at its start: the hook library OVERHEAR.DLL and, on the NT family, the two
// functions of Kernel32.dll that reach memory in the host's process.
#pragma once

#include "app/hook_library_win.h"
#include "host/remote_buffer_win.h"
#include "win/handle.h"

namespace retracer {

class ProgramLibraries {
 public:
  // The message of the string table that says why the program cannot run, or 0 when it can.
  unsigned Bind();
  void Unload();

  BoundHookLibrary hook;
  RemoteMemoryFunctions remoteMemory;  // unbound off the NT family: the remote buffer is a shared mapping then

 private:
  win::Library kernel_;
};

}  // namespace retracer
