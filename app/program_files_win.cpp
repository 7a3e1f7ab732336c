// The program's path from the system.
#include "app/program_files_win.h"

#include <windows.h>

#include "core/file_ops.h"

namespace retracer {

std::string ProgramPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

std::string ProgramFolder() { return fs::DirectoryOf(ProgramPath()); }

}  // namespace retracer
