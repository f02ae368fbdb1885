// What the qmxtool tests share: running qmxtool, polyfold and assimp as
// child processes, .qmx fixtures built from arrays, and PNG and GLB files
// taken apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qmx/reader.h"
#include "tests/e2e/harness.h"

// Every *.qmx file left in a TempDir is checked to read back exactly
// when the folder goes (tests/qmx/round_trip.h); deliberately damaged copies
// are therefore named *.damaged.
namespace polyfold::qmxtool_test {

using e2e::ProcessResult;
using e2e::TempDir;

ProcessResult run_qmxtool(const std::vector<std::string>& args, const std::string& dir);

// Converts the sample scene's object `name` with normals in `dir` and gives
// the bytes of the .qmx file, named <name without blanks>.qmx there.
// `numbers` are polyfold's optional numbers (normal_size, eye_distance, ...).
std::string convert_sample(const TempDir& dir, const std::string& name, bool normals = true,
                           const std::vector<std::string>& numbers = {});

// A mesh of this name with the arrays given; the header's counts are the
// arrays' lengths.
qmx::Mesh make_mesh(const std::string& name, std::vector<qmx::Triple> positions,
                    std::vector<qmx::Triple> vertex_normals, std::vector<qmx::Triple> faces,
                    std::vector<qmx::Triple> face_normals, std::int32_t eye_distance = 256,
                    std::int32_t z_offset = 512);
std::string mesh_bytes(const qmx::Mesh& mesh);

struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    bool ok = false;

    struct Pixel {
        int r = 0, g = 0, b = 0;
    };
    Pixel at(int x, int y) const;
};
Png decode_png(const std::string& bytes);

// The counts `assimp info -r` gives for a file: -1 when it could not read it.
struct AssimpCounts {
    long vertices = -1;
    long faces = -1;
    std::string output;
};
AssimpCounts assimp_counts(const std::string& path);

// A binary glTF file taken apart: its JSON chunk and its binary chunk.
struct Glb {
    bool ok = false;
    std::string error;
    std::uint32_t declared_length = 0;
    std::string json;
    std::string bin;
};
Glb split_glb(const std::string& bytes);

}  // namespace polyfold::qmxtool_test
