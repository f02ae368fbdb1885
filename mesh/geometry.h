// Centring of the chosen object on its integer mean, and its face and vertex
// normals.
#pragma once

#include <cstdint>
#include <optional>

#include "mesh/mesh_store.h"

namespace polyfold {

enum class CenterResult {
    centred,
    no_vertices,  // nothing to take a mean of
    too_large,    // a centred coordinate would not fit in 32 bits; nothing was moved
};

// Moves every vertex so that the mean of the positions lies at the origin.
CenterResult center_mesh(ObjectEntry& entry);

// Gives every face and every vertex a normal of length normal_size (up to
// rounding). Every face index must name a vertex (see find_bad_face).
void compute_normals(ObjectEntry& entry, std::int16_t normal_size);

// Whether the face of these three positions has no area: its cross
// product, exact as the normals form it, is zero (the positions coincide or
// lie on one line), so that its normal is 0, 0, 0.
bool has_no_area(Vec3 a, Vec3 b, Vec3 c);

// The nearest integer to `value`, halves away from zero, as std::round
// gives it, for every value whose result fits in 32 bits.
std::int32_t round_half_away(double value);

struct BadFace {
    std::int32_t face = 0;   // 0-based position in the face list
    std::int32_t index = 0;  // the index that names no vertex
};

// The first face with an index below 0 or at or beyond the vertex count.
std::optional<BadFace> find_bad_face(const ObjectEntry& entry);

}  // namespace polyfold
