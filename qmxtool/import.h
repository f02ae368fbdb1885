// qmxtool import: any mesh that assimp reads (OBJ, PLY, STL, OFF, glTF, 3DS,
// FBX, Collada and more) becomes a .qmx file by the converter's own rules:
// the same exact decimal multiply and scale, centring and normals, header
// and writer. A mesh beyond what a .qmx holds is simplified to fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/settings.h"

namespace polyfold::qmxtool {

// The most faces and vertices a .qmx file holds: its counts are 16-bit.
inline constexpr std::int32_t kQmxMostElements = 65535;

struct ImportOptions {
    std::string input;
    bool list = false;                  // --list
    std::optional<std::string> object;  // --object NAME
    std::int32_t index = 0;             // --index N, from 1; 0 when not given
    bool all = false;                   // --all
    bool merge = false;                 // --merge
    std::optional<std::string> output;  // -o, --output
    std::optional<std::string> name;    // --name
    bool normals = true;                // --normals, --no-normals
    // What polyfold's options of the same names give, by its rules:
    // normal_size, eye_distance, z_offset and scale (--normal-size and the
    // others), multiply (--multiply; 0 drops the fraction, as without it)
    // and no_centre (--no-centre). Its file names are not used.
    ConversionSettings settings;
    std::int32_t max_faces = kQmxMostElements;
    bool simplify = true;            // --no-simplify clears it
    bool verbose = false;            // assimp's own log on standard error
    std::int32_t cpu_seconds = 60;   // --cpu-limit, for the reading of the file
    std::int32_t memory_mib = 4096;  // --memory-limit, for the reading of the file
};

// Runs the import; gives the exit status (1 with one line on standard error
// for a user-level problem). I/O failures are RuntimeErrors.
int run_import(const ImportOptions& options);

}  // namespace polyfold::qmxtool
