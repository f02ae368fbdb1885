// The faces of an object that have no area at whole units. Positions are
// the coordinates cut to integers, so a face of a scene modelled in small
// units (a car a few units long, its coordinates in millionths) often has
// its three corners on one line or on one point once cut: it gets no normal
// and shows nothing. This check counts such faces and finds the smallest
// --multiply power of ten that keeps them; the positions at another
// multiplier come from whoever knows the coordinates' text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesh/mesh_store.h"

namespace polyfold {

// A face's vertex indices: 0-based positions in the vertex list.
struct FaceCorners {
    std::int32_t a = 0, b = 0, c = 0;
};

// The faces whose positions have no area (mesh/geometry.h); a face with an
// index outside `positions` is not counted.
std::int32_t count_faces_without_area(std::span<const Vec3> positions,
                                      std::span<const FaceCorners> faces);

// The positions of the same vertices, in the same order, read with another
// multiplier; nothing when they cannot be had (a coordinate beyond 32 bits).
using PositionsAt = std::function<std::optional<std::vector<Vec3>>(std::int32_t multiply)>;

struct AreaFinding {
    std::int32_t faces = 0;         // every face of the object
    std::int32_t without_area = 0;  // those without area as the object stands
    // The smallest multiplier of the form multiply × 10^k (k from 1, up to
    // 2^31 - 1) that leaves at most 1 % of the faces without area; 0 when
    // none does, or the positions end before one is found.
    std::int32_t keeping_multiply = 0;
};

// Nothing when at most a tenth of the faces have no area. Otherwise what
// was found, the positions at each larger multiplier taken from
// `positions_at` in turn, the smallest first, until one keeps the faces or
// the positions cannot be had. `multiply` is the run's (0: none, as 1).
std::optional<AreaFinding> check_face_areas(std::span<const Vec3> positions,
                                            std::span<const FaceCorners> faces,
                                            std::int32_t multiply, const PositionsAt& positions_at);

// check_face_areas for the positions and faces of an entry, in list order.
std::optional<AreaFinding> check_entry_face_areas(const ObjectEntry& entry, std::int32_t multiply,
                                                  const PositionsAt& positions_at);

// The warning line of what the check found about the object `name`, one
// wording for the converter and the importer alike: "Warning: 521 of 573
// faces of bmain have no area in whole units; --multiply 100 keeps them",
// or "...; no --multiply keeps them".
std::string face_area_warning(const std::string& name, const AreaFinding& finding);

// An entry's positions and faces in list order, for the check.
std::vector<Vec3> entry_positions(const ObjectEntry& entry);
std::vector<FaceCorners> entry_faces(const ObjectEntry& entry);

}  // namespace polyfold
