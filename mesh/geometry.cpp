#include "mesh/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace polyfold {

namespace {

// The cross product of two differences of 32-bit coordinates: each difference
// needs 33 bits, so each product needs up to 66 bits and each component up to
// 67. That does not fit in 64 bits for objects whose faces span 2^31 units or
// more, so the products are formed in 128-bit integers (a GCC/Clang
// extension), which hold every such component exactly.
__extension__ typedef __int128 Wide;

struct WideVec {
    Wide x = 0, y = 0, z = 0;
};

// Nearest integer to component / length * normal_size, halves away from zero.
// The quotient lies within [-1, 1] up to rounding, so the result lies within
// |normal_size| + 1 and fits in 32 bits.
std::int32_t scaled_component(double component, double length, std::int16_t normal_size) {
    return round_half_away(component / length * normal_size);
}

// The six coordinate differences of a face: A - B and A - C.
struct FaceSides {
    std::int64_t d1x, d1y, d1z, d2x, d2y, d2z;
};

FaceSides face_sides(Vec3 a, Vec3 b, Vec3 c) {
    return {std::int64_t{a.x} - b.x, std::int64_t{a.y} - b.y, std::int64_t{a.z} - b.z,
            std::int64_t{a.x} - c.x, std::int64_t{a.y} - c.y, std::int64_t{a.z} - c.z};
}

// Whether every difference lies within 32 bits: then each product needs at
// most 62 bits and each component of the cross product fits in 64, as it
// does for nearly every face.
bool within_64_bits(const FaceSides& s) {
    // A difference d lies within 32 bits when d + 2^31, unsigned, has no bit
    // above the 32nd; the six are tested in one.
    const auto lifted = [](std::int64_t d) {
        return static_cast<std::uint64_t>(d + (std::int64_t{1} << 31));
    };
    return ((lifted(s.d1x) | lifted(s.d1y) | lifted(s.d1z) | lifted(s.d2x) | lifted(s.d2y) |
             lifted(s.d2z)) >>
            32) == 0;
}

// (A - B) × (A - C), exactly.
WideVec wide_cross(const FaceSides& s) {
    return {
        Wide{s.d1y} * s.d2z - Wide{s.d1z} * s.d2y,
        Wide{s.d1z} * s.d2x - Wide{s.d1x} * s.d2z,
        Wide{s.d1x} * s.d2y - Wide{s.d1y} * s.d2x,
    };
}

// The same, for sides within 32 bits (within_64_bits).
struct NarrowVec {
    std::int64_t x, y, z;
};

NarrowVec narrow_cross(const FaceSides& s) {
    return {s.d1y * s.d2z - s.d1z * s.d2y, s.d1z * s.d2x - s.d1x * s.d2z,
            s.d1x * s.d2y - s.d1y * s.d2x};
}

Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c, std::int16_t normal_size) {
    const FaceSides sides = face_sides(a, b, c);
    // Either cross product turns into the same doubles: each converts the
    // same integer, rounded to nearest.
    double nx, ny, nz;
    if (within_64_bits(sides)) {
        const NarrowVec n = narrow_cross(sides);
        nx = static_cast<double>(n.x);
        ny = static_cast<double>(n.y);
        nz = static_cast<double>(n.z);
    } else {
        const WideVec n = wide_cross(sides);
        nx = static_cast<double>(n.x);
        ny = static_cast<double>(n.y);
        nz = static_cast<double>(n.z);
    }
    const double s = nx * nx + ny * ny + nz * nz;
    // A degenerate face keeps the division defined and gets 0, 0, 0.
    const double length = s > 0 ? std::sqrt(s) : 0.01;
    return {scaled_component(nx, length, normal_size), scaled_component(ny, length, normal_size),
            scaled_component(nz, length, normal_size)};
}

// The vertex normal takes the direction of the face-normal sum divided by 3
// (truncated), whatever the number of faces that share the vertex.
void finish_vertex_normal(VertexRecord& v, std::int16_t normal_size) {
    const double qx = v.nx / 3;
    const double qy = v.ny / 3;
    const double qz = v.nz / 3;
    double s = qx * qx + qy * qy + qz * qz;
    if (s == 0) {
        s = 0.01;
    }
    const double length = std::sqrt(s);
    v.nx = scaled_component(qx, length, normal_size);
    v.ny = scaled_component(qy, length, normal_size);
    v.nz = scaled_component(qz, length, normal_size);
}

bool fits32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::int32_t round_half_away(double value) {
    // The truncated value differs from `value` by less than 1, and that
    // difference is exact in double for every value that fits in 32 bits.
    // The fractions of normals fall anywhere: the step is taken without a
    // branch, which would be mispredicted half the time.
    const auto whole = static_cast<std::int64_t>(value);
    const double rest = value - static_cast<double>(whole);
    const std::int64_t step =
        static_cast<std::int64_t>(rest >= 0.5) - static_cast<std::int64_t>(rest <= -0.5);
    return static_cast<std::int32_t>(whole + step);
}

bool has_no_area(Vec3 a, Vec3 b, Vec3 c) {
    const FaceSides sides = face_sides(a, b, c);
    if (within_64_bits(sides)) {
        const NarrowVec n = narrow_cross(sides);
        return (n.x | n.y | n.z) == 0;
    }
    const WideVec n = wide_cross(sides);
    return n.x == 0 && n.y == 0 && n.z == 0;
}

CenterResult center_mesh(ObjectEntry& entry) {
    std::int64_t sx = 0, sy = 0, sz = 0;
    std::int64_t count = 0;
    Vec3 low{}, high{};
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        if (count == 0) {
            low = high = {v->x, v->y, v->z};
        }
        sx += v->x;
        sy += v->y;
        sz += v->z;
        low = {std::min(low.x, v->x), std::min(low.y, v->y), std::min(low.z, v->z)};
        high = {std::max(high.x, v->x), std::max(high.y, v->y), std::max(high.z, v->z)};
        ++count;
    }
    if (count == 0) {
        return CenterResult::no_vertices;
    }
    const std::int64_t mx = sx / count;
    const std::int64_t my = sy / count;
    const std::int64_t mz = sz / count;

    // Every centred coordinate is checked before any is moved, so an object
    // that cannot be centred is left as it was read: the smallest and the
    // largest of each axis are the ones furthest from the mean.
    if (!fits32(low.x - mx) || !fits32(high.x - mx) || !fits32(low.y - my) ||
        !fits32(high.y - my) || !fits32(low.z - mz) || !fits32(high.z - mz)) {
        return CenterResult::too_large;
    }
    for (VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        v->x = static_cast<std::int32_t>(v->x - mx);
        v->y = static_cast<std::int32_t>(v->y - my);
        v->z = static_cast<std::int32_t>(v->z - mz);
    }
    return CenterResult::centred;
}

void compute_normals(ObjectEntry& entry, std::int16_t normal_size) {
    // Each face's normal goes to its corners' sums at once: the sums are
    // wrapping 32-bit additions, whose order does not change them.
    for (FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        const Vec3 n = face_normal(vertex_at(entry, f->a), vertex_at(entry, f->b),
                                   vertex_at(entry, f->c), normal_size);
        f->nx = n.x;
        f->ny = n.y;
        f->nz = n.z;
        add_to_vertex_normal(entry, f->a, n);
        add_to_vertex_normal(entry, f->b, n);
        add_to_vertex_normal(entry, f->c, n);
    }
    for (VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        finish_vertex_normal(*v, normal_size);
    }
}

std::optional<BadFace> find_bad_face(const ObjectEntry& entry) {
    const std::int32_t total = vertex_total(entry);
    std::int32_t position = 0;
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next, ++position) {
        for (const std::int32_t index : {f->a, f->b, f->c}) {
            if (index < 0 || index >= total) {
                return BadFace{position, index};
            }
        }
    }
    return std::nullopt;
}

}  // namespace polyfold
