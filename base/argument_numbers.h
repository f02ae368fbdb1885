// The numbers of the command line: the four numeric arguments behind the
// scene file's name, and the whole numbers that options such as --threads
// take.
#pragma once

#include <cstdint>
#include <string_view>

namespace polyfold {

// Converts one numeric argument: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. Anything else, and a value
// outside 32 bits, gives 0.
std::int32_t convert_argument(std::string_view text);

// A positive whole number of decimal digits up to 2^31 - 1, or 0 for
// anything else.
std::int32_t positive_number(std::string_view text);

}  // namespace polyfold
