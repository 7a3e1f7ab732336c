// Texts of the program's string table.
#pragma once

#include <string>
#include <string_view>

namespace retracer::win {

// The string with this id from the program's resources; empty when there is none.
std::string LoadResString(unsigned id);

}  // namespace retracer::win
