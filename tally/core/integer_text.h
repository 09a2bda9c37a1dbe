// The integers of value lines, as the platform's integer conversion reads them: optional
// leading blanks, optional sign, decimal digits or hexadecimal after "$" or "0x"; the value must
// fit a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tally {

// The value of a value line; nothing when it is no integer (the empty line included).
std::optional<std::int32_t> IntegerValue(std::string_view text);

// Whether a value line is an integer.
bool IsInteger(std::string_view text);

// The value of a value line. Throws NotAnIntegerError with the line when it is no integer.
std::int32_t ParseInteger(std::string_view text);

}  // namespace tally
