// The command line: the numeric arguments, the settings built from them, and
// the output name made from the input name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"

namespace polyfold {

// Converts one numeric argument: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. Anything else, and a value
// outside 32 bits, gives 0.
std::int32_t convert_argument(std::string_view text);

// Builds the settings from the arguments behind the program name (1 to 5 of
// them); a missing or unconvertible number, and 0, take the default.
ConversionSettings build_settings(int count, const char* const* args);

// The input file name without its last four characters, whatever they are;
// a name of three characters or fewer stays as it is.
std::string output_base_name(std::string_view file_name);

}  // namespace polyfold
