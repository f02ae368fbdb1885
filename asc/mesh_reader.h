// The chosen object's vertex and face lines become records of its entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/settings.h"
#include "mesh/mesh_store.h"

namespace polyfold {

enum class MeshReadResult {
    complete,
    vertices_cut_short,    // the file ended before the vertex end marker
    faces_cut_short,       // the file ended before the face end marker
    scene_changed,         // the file is no longer the one that was scanned
    coordinate_too_large,  // with a multiplier, a coordinate's product is beyond 32 bits
};

// Reads the vertices and faces of `entry` into it, starting at its own
// Tri-mesh line (found again by the byte offset the scan noted) and steered
// by its own VertexCount and FaceCount; the entry may share its name with an
// earlier one. The file must still be the scanned one when it has been
// opened and when the last line has been read; otherwise the result is
// scene_changed.
MeshReadResult read_entry_mesh(ObjectDirectory& dir, ObjectEntry& entry,
                               const ConversionSettings& settings);

// The positions of the entry's vertex lines read again, as read_entry_mesh
// reads them but with `multiply` in place of the settings' (scale still
// divides), and kept apart from the entry: for the question whether another
// --multiply would keep its faces (mesh/face_areas.h). Nothing when a
// product is beyond 32 bits or the file is no longer the scanned one.
std::optional<std::vector<Vec3>> read_positions_at(const ObjectDirectory& dir,
                                                   const ObjectEntry& entry,
                                                   const ConversionSettings& settings,
                                                   std::int32_t multiply);

}  // namespace polyfold
