// Whether the chosen object can become a .qmx file. Before its records are
// read: the counts of the file are 16-bit, so an object that declares more
// vertices or faces is refused before anything is read. After: the header
// of the file holds the declared counts and its arrays the records read, so
// the lists must be as long as declared, and every face must name a vertex
// that exists, or the renderer would read outside its arrays. The checks
// find the problem; the driver words it.
#pragma once

#include <cstdint>
#include <optional>

#include "mesh/mesh_store.h"

namespace polyfold {

// The most vertices, and the most faces, that a .qmx file holds.
inline constexpr std::int32_t kMostInMeshFile = 65535;

enum class MeshPart { vertices, faces };

struct MeshProblem {
    enum Kind {
        too_many,          // `declared` records of `part`, beyond kMostInMeshFile
        listed_otherwise,  // `declared` records of `part`, but `listed` in the list
        bad_face,          // the face at 0-based `face` names vertex `index`, which does not exist
    } kind = too_many;
    MeshPart part = MeshPart::vertices;
    std::int32_t declared = 0;
    std::int32_t listed = 0;
    std::int32_t face = 0;
    std::int32_t index = 0;
    bool operator==(const MeshProblem&) const = default;
};

// The whole declared counts (vertices first) against the file's limit.
std::optional<MeshProblem> problem_before_reading(const ObjectEntry& entry);

// After the records are read: the vertex list, then the face list, against
// VertexCount and FaceCount, then the first face with an index below 0 or at
// or beyond the vertex count.
std::optional<MeshProblem> problem_after_reading(const ObjectEntry& entry);

}  // namespace polyfold
