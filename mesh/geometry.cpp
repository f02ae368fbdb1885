#include "mesh/geometry.h"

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
    return static_cast<std::int32_t>(std::round(component / length * normal_size));
}

// (A - B) × (A - C), exactly.
WideVec face_cross(Vec3 a, Vec3 b, Vec3 c) {
    const std::int64_t d1x = std::int64_t{a.x} - b.x;
    const std::int64_t d1y = std::int64_t{a.y} - b.y;
    const std::int64_t d1z = std::int64_t{a.z} - b.z;
    const std::int64_t d2x = std::int64_t{a.x} - c.x;
    const std::int64_t d2y = std::int64_t{a.y} - c.y;
    const std::int64_t d2z = std::int64_t{a.z} - c.z;
    return {
        Wide{d1y} * d2z - Wide{d1z} * d2y,
        Wide{d1z} * d2x - Wide{d1x} * d2z,
        Wide{d1x} * d2y - Wide{d1y} * d2x,
    };
}

Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c, std::int16_t normal_size) {
    const WideVec n = face_cross(a, b, c);
    const double nx = static_cast<double>(n.x);
    const double ny = static_cast<double>(n.y);
    const double nz = static_cast<double>(n.z);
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

bool has_no_area(Vec3 a, Vec3 b, Vec3 c) {
    const WideVec n = face_cross(a, b, c);
    return n.x == 0 && n.y == 0 && n.z == 0;
}

CenterResult center_mesh(ObjectEntry& entry) {
    std::int64_t sx = 0, sy = 0, sz = 0;
    std::int64_t count = 0;
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        sx += v->x;
        sy += v->y;
        sz += v->z;
        ++count;
    }
    if (count == 0) {
        return CenterResult::no_vertices;
    }
    const std::int64_t mx = sx / count;
    const std::int64_t my = sy / count;
    const std::int64_t mz = sz / count;

    // Every centred coordinate is checked before any is moved, so an object
    // that cannot be centred is left as it was read.
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        if (!fits32(v->x - mx) || !fits32(v->y - my) || !fits32(v->z - mz)) {
            return CenterResult::too_large;
        }
    }
    for (VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        v->x = static_cast<std::int32_t>(v->x - mx);
        v->y = static_cast<std::int32_t>(v->y - my);
        v->z = static_cast<std::int32_t>(v->z - mz);
    }
    return CenterResult::centred;
}

void compute_normals(ObjectEntry& entry, std::int16_t normal_size) {
    for (FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        const Vec3 n = face_normal(vertex_at(entry, f->a), vertex_at(entry, f->b),
                                   vertex_at(entry, f->c), normal_size);
        f->nx = n.x;
        f->ny = n.y;
        f->nz = n.z;
    }
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        const Vec3 n{f->nx, f->ny, f->nz};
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
