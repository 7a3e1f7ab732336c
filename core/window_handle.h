// A window (or tree item) handle as the portable logic carries it: the value, never dereferenced.
#pragma once

#include <cstdint>

namespace retracer {

using WindowHandle = std::uintptr_t;

}  // namespace retracer
