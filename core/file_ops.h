// The file operations the program needs, with Windows semantics on every platform. Paths are byte strings
// in the ANSI code page with backslashes; natively the backslashes are taken as directory separators.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/status.h"

namespace retracer::fs {

bool Exists(std::string_view path);  // a file or a directory
bool IsFile(std::string_view path);
bool IsReadOnly(std::string_view path);

// Opens with the modes of fopen ("rb", "wb", ...); null on failure, and then `status` says why.
std::FILE* Open(std::string_view path, const char* mode);
std::FILE* Open(std::string_view path, const char* mode, Status& status);

// The operations below keep the system's error in their status; a status tests true on success.

// Writes the stream's buffers and has the system put the data on the disk.
Status FlushToDisk(std::FILE* file);

// Renames; fails when `to` exists (the rename of MoveFile).
Status MoveNoReplace(std::string_view from, std::string_view to);
// Renames, replacing an existing `to` in one step; the data is on the disk when it returns.
Status MoveReplace(std::string_view from, std::string_view to);
// Copies, replacing an existing `to`.
Status CopyReplace(std::string_view from, std::string_view to);
Status Remove(std::string_view path);

// The system's folder for temporary files, ending in a separator.
std::string TempDirectory();

// The path with its extension (the text after the last "." of the file name, the dot included) replaced;
// `extension` includes its dot. A name without an extension gets one appended.
std::string ChangeExtension(std::string_view path, std::string_view extension);

// The path as the system's own calls take it: natively the backslashes (not the trail bytes of double-byte
// characters) become slashes; on Windows it stays as it is.
std::string NativePath(std::string_view path);

// The folder part of a path, with its trailing backslash; empty when there is none.
std::string DirectoryOf(std::string_view path);

}  // namespace retracer::fs
