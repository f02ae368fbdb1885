/*
 * Tests an entry's counts and face indices without changing it, and returns the first problem met,
 * or nullopt when there is none.
 */
#include "mesh/mesh_checks.h"

#include <utility>

#include "mesh/geometry.h"

namespace polyfold {

std::optional<MeshProblem> problem_before_reading(const ObjectEntry& entry) {
    for (const auto& [part, declared] : {std::pair{MeshPart::vertices, entry.declared_vertices},
                                         std::pair{MeshPart::faces, entry.declared_faces}}) {
        // Compares the whole count, since the low 16 bits would hide an excess: 65535 passes, but
        // 65536 is refused although its VertexCount or FaceCount reads 0.
        if (declared > kMostInMeshFile) {
            return MeshProblem{.kind = MeshProblem::too_many, .part = part, .declared = declared};
        }
    }
    return std::nullopt;
}

std::optional<MeshProblem> problem_after_reading(const ObjectEntry& entry) {
    struct List {
        MeshPart part;
        std::int32_t declared, listed;
    };
    for (const List& list : {List{MeshPart::vertices, entry.VertexCount, vertex_total(entry)},
                             List{MeshPart::faces, entry.FaceCount, face_total(entry)}}) {
        if (list.listed != list.declared) {
            return MeshProblem{.kind = MeshProblem::listed_otherwise,
                               .part = list.part,
                               .declared = list.declared,
                               .listed = list.listed};
        }
    }
    // By now the vertex list is as long as VertexCount, so an index within the list also fits the
    // declared count: with 8 vertices, 7 passes and 8 is reported.
    if (const auto bad = find_bad_face(entry)) {
        return MeshProblem{.kind = MeshProblem::bad_face, .face = bad->face, .index = bad->index};
    }
    return std::nullopt;
}

}  // namespace polyfold
