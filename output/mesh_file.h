// The .qmx mesh file: a 24-byte header, then vertex positions, vertex
// normals, faces and face normals as little-endian 32-bit triples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "mesh/mesh_store.h"
#include "qmx/layout.h"

namespace polyfold {

// The 24 header bytes for an object of this name and entry.
std::array<std::uint8_t, qmx::kHeaderSize> encode_header(std::string_view object_name,
                                                         const ObjectEntry& entry,
                                                         const ConversionSettings& settings);

enum class WriteResult {
    written,
    would_replace_input,  // base.qmx is the input file itself; nothing was written
};

// Writes base_name + ".qmx" through a temporary file that replaces it only
// when complete. I/O failures are runtime errors (the OS error number, or 101
// for a short write or a full disk).
WriteResult write_mesh_file(const std::string& base_name, std::string_view object_name,
                            const ObjectEntry& entry, const ConversionSettings& settings,
                            const std::string& input_name);

}  // namespace polyfold
