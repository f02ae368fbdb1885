// The run's settings, built once from the command line and read by every
// phase after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace polyfold {

struct ConversionSettings {
    std::string file_name;            // the input file as typed; later the output base name
    std::int16_t normal_size = 256;   // length of the normals
    std::int32_t eye_distance = 256;  // carried into the file header for the renderer
    std::int32_t z_offset = 512;      // carried into the file header for the renderer
    std::int16_t scale = 1;           // coordinates are divided by it
};

// Converts one numeric argument: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. Anything else, and a value
// outside 32 bits, gives 0.
std::int32_t convert_argument(std::string_view text);

// Builds the settings from the arguments behind the program name (1 to 5 of
// them); a missing or unconvertible number, and 0, take the default.
ConversionSettings build_settings(int count, const char* const* args);

}  // namespace polyfold
