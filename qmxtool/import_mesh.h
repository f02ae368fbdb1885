// One object of an imported scene on its way to a .qmx file: its meshes
// joined into one, equal positions joined into one vertex (a .qmx holds
// positions only), simplified when it is beyond what a .qmx holds, and its
// float positions turned into the converter's integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qmx/layout.h"
#include "qmxtool/import_scene.h"

namespace polyfold::qmxtool {

struct JoinedMesh {
    std::vector<Position> positions;  // one per distinct position, in order of first appearance
    std::vector<Triangle> faces;
    std::uint64_t source_vertices = 0;  // before the joining
    std::uint64_t other_faces = 0;      // points and lines of the source, left out
};

// The parts of the objects, one after the other, with every vertex whose
// position equals an earlier one's (bit for bit, -0 taken as 0) replaced by
// that earlier vertex. Vertices that no face uses stay.
JoinedMesh join_objects(const std::vector<const ImportObject*>& objects);

struct Simplification {
    bool done = false;    // false: the mesh cannot be brought within the limits
    bool sloppy = false;  // meshopt_simplifySloppy was needed to reach the target
    float error = 0;      // meshoptimizer's error measure, relative to the mesh's extent
};

// Simplifies the mesh until it has at most `max_faces` faces and
// `max_vertices` vertices: meshopt_simplify, or meshopt_simplifySloppy where
// that cannot reach the target, with a lower face target for as long as the
// vertices left in use are too many. The vertices no face uses any more are
// dropped; the others keep their order.
Simplification simplify_to_fit(JoinedMesh& mesh, std::int32_t max_faces, std::int32_t max_vertices);

// A float coordinate as the converter takes its text: the shortest decimal
// text that gives the float back, multiplied exactly by `multiply` (1 when
// it is 0) and cut to an integer, then divided by `scale` (truncating).
// Nothing when the value is not finite or the product is beyond 32 bits.
std::optional<std::int32_t> qmx_coordinate(float value, std::int32_t multiply, std::int16_t scale);

// The shortest decimal text of a float, in positional notation.
std::string decimal_text(float value);

}  // namespace polyfold::qmxtool
