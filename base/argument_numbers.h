// The numbers of the command line: the four numeric arguments behind the
// scene file's name, and the whole numbers that options such as --threads
// take.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace polyfold {

// One numeric argument in the accepted form: leading blanks, an optional
// sign, then decimal digits within the 32-bit signed range, or "$" and
// hexadecimal digits of at most 32 significant bits (two's complement,
// which the sign then negates). Nothing for anything else.
std::optional<std::int32_t> argument_number(std::string_view text);

// The same, with 0 for what is not in the accepted form: a number behind
// the file name converts without a sign of failure.
std::int32_t convert_argument(std::string_view text);

// A positive whole number of decimal digits up to 2^31 - 1, or 0 for
// anything else.
std::int32_t positive_number(std::string_view text);

}  // namespace polyfold
