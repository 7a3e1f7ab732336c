// Errors about the program's own files (its settings file, its version resource). Their text is UTF-8: the
// program's folder may have any name, whatever the system's ANSI code page, and the message must stay
// readable on every system.
#pragma once

#include <stdexcept>
#include <string>

namespace retracer {

class ProgramFileError : public std::runtime_error {
 public:
  explicit ProgramFileError(const std::string& utf8) : std::runtime_error(utf8) {}
};

}  // namespace retracer
