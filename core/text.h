// Small byte-string helpers shared by the readers, the settings and the file parsers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace retracer {

// Removes bytes up to 0x20 (blanks and control characters) at both ends.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

// True when `s` begins with the non-empty text `prefix` (an empty text never begins anything).
bool BeginsWith(std::string_view s, std::string_view prefix);

// A decimal integer with an optional sign, blanks around it allowed; empty for anything else or overflow.
std::optional<int64_t> ParseDecimal(std::string_view s);

// A decimal integer, or hexadecimal with a "0x"/"0X" prefix (as the settings file allows).
std::optional<int64_t> ParseIntegerOrHex(std::string_view s);

// A decimal number that reads as 0 when it is not one or does not fit 32 bits.
int32_t DecimalOrZero(std::string_view s);

// Replaces the "%s" (or "%S") placeholders of `format` in order by the arguments, "%%" by "%".
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

std::string LowerAscii(std::string_view s);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace retracer
