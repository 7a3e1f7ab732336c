// The program's own file and the folder it lies in, where its hook library, settings file, help file and
// document are.
#pragma once

#include <string>

namespace retracer {

// The full path of the running program.
std::string ProgramPath();
// Its folder, with a trailing backslash.
std::string ProgramFolder();

}  // namespace retracer
