// Texts of the program's string table.
#pragma once

#include <string>
#include <string_view>

namespace retracer::win {

// The string with this id from the program's resources; empty when there is none.
std::string LoadResString(unsigned id);

// Conversions for the edges where the program meets the system in UTF-16: its own paths and the texts of
// its error display, which hold UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// A text in the system's ANSI code page as UTF-8.
std::string Utf8FromAnsi(std::string_view ansi);

}  // namespace retracer::win
