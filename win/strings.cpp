// String table access.
#include "win/strings.h"

#include <windows.h>

namespace retracer::win {

std::string LoadResString(unsigned id) {
  char buffer[4096];
  const int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace retracer::win
