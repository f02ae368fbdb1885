// The numbers of the command line: the four numeric arguments behind the
// scene file's name (or given by name, --normal-size and the others), the
// settings they make, and the whole numbers that options such as --threads
// take. polyfold and qmxtool import read them by the same rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/settings.h"

namespace polyfold {

// The four places behind the file name, in order, as the usage text names them.
inline constexpr std::array<std::string_view, 4> kNumberPlaces = {"normal_size", "eye_distance",
                                                                  "z_offset", "scale"};

// The option that gives each place by name, without "--".
inline constexpr std::array<std::string_view, 4> kNumberOptions = {"normal-size", "eye-distance",
                                                                   "z-offset", "scale"};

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

// Sets the setting of place `place` (0 to 3, in the order of kNumberPlaces)
// from its number: normal_size and scale keep its low 16 bits (two's
// complement), and a setting whose value is then 0 keeps its default (256,
// 256, 512, 1). A number that is not given or not in the accepted form
// counts as 0.
void set_number_setting(ConversionSettings& settings, std::size_t place, std::int32_t number);

// The usage error of a named number (`option` without "--") whose value is
// not in the accepted form.
std::string named_number_error(std::string_view option, std::string_view value);

// The usage error of an option that takes a whole number from `low` to
// `high` (`option` without "--"), whose value is not one of them.
std::string whole_number_error(std::string_view option, std::string_view value, std::int64_t low,
                               std::int64_t high);

// The same for a positive whole number (1 to 2147483647), such as --multiply.
std::string positive_number_error(std::string_view option, std::string_view value);

}  // namespace polyfold
