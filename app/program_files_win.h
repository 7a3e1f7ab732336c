// The program's own file and the folder it lies in, where its hook library, settings file, help file and
// document are. Their paths are UTF-8 and reach the system through its wide API: the folder may have any
// name, whatever the system's ANSI code page. (The host's files are another matter: the host names them in
// its ANSI code page.)
#pragma once

#include <string>

namespace retracer {

// The full path of the running program.
std::string ProgramPath();
// Its folder, with a trailing backslash.
std::string ProgramFolder();
// The path with its extension (from the last "." of the file name) replaced by `extension`, which has its dot.
std::string ProgramPathWithExtension(const std::string& path, const std::string& extension);

bool ProgramFileExists(const std::string& path);
// The whole file; empty when there is none. Throws ProgramFileError("Cannot open file <path>") when it
// cannot be read.
std::string ReadProgramFile(const std::string& path);
// Replaces the file whole (written beside it first, then put in its place). A read-only file is not written
// over. Throws ProgramFileError("Cannot create file <path>") when it cannot be written.
void ReplaceProgramFile(const std::string& path, const std::string& bytes);
bool RemoveProgramFile(const std::string& path);

}  // namespace retracer
