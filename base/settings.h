// The run's settings, built once from the command line and read by every
// phase after it.
#pragma once

#include <cstdint>
#include <string>

namespace polyfold {

struct ConversionSettings {
    std::string input_path;           // the scene file as typed
    std::string output_path;          // the mesh file to write
    std::int16_t normal_size = 256;   // length of the normals
    std::int32_t eye_distance = 256;  // carried into the file header for the renderer
    std::int32_t z_offset = 512;      // carried into the file header for the renderer
    std::int16_t scale = 1;           // coordinates are divided by it
    std::int32_t multiply = 0;        // not 0: coordinates are multiplied before the fraction goes
    bool lenient = false;             // object headers as other exporters write them too
    bool no_centre = false;           // positions keep the scene's own origin
    int threads = 0;  // threads of the object scan; 0: as the file and the processors suit
};

}  // namespace polyfold
