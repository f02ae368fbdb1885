/*
 * The figures are computed in one pass over the positions, one over the faces and one over each
 * array of normals. mesh_figures accepts meshes whose face indices are wrong and checks each index
 * before it is used to look up a position, whereas is_degenerate leaves that check to its caller.
 * Sums and cross products are done in integers wide enough to be exact, and rounding comes only
 * with the conversion to double and in decimal.
 */
#include "qmxtool/mesh_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "base/cp437.h"

namespace polyfold::qmxtool {

std::string problem_line(const std::string& path, const std::string& message) {
    return "qmxtool: " + visible_text(path) + ": " + message;
}

std::optional<qmx::Mesh> read_consistent_mesh(const std::string& path) {
    qmx::ReadResult r = qmx::read_qmx_file(path);
    if (r.consistent()) {
        return std::move(r.mesh);
    }
    // front() relies on an inconsistent result holding at least one problem. With three problems
    // the line shows the first and "(and 2 more problems: ...)".
    std::string message = r.problems.front().message;
    if (r.problems.size() > 1) {
        const std::size_t more = r.problems.size() - 1;
        message += " (and " + std::to_string(more) +
                   (more == 1 ? " more problem" : " more problems") + ": qmxtool info lists them)";
    }
    std::cerr << problem_line(path, message) << '\n';
    return std::nullopt;
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string stored_name_utf8(const qmx::Header& header, bool trimmed) {
    std::size_t end = header.name.size();
    // Only blanks at the end are dropped, inner ones stay, and a name of nothing but blanks
    // becomes empty.
    while (trimmed && end > 0 && header.name[end - 1] == ' ') {
        --end;
    }
    std::string out;
    for (std::size_t i = 0; i < end; ++i) {
        append_glyph_utf8(out, static_cast<unsigned char>(header.name[i]));
    }
    return out;
}

// Only the size is compared, so a mesh with other problems, such as a face index out of range, can
// pass; callers must still check indices.
bool arrays_read(const qmx::Mesh& mesh) {
    return mesh.has_header &&
           mesh.size == qmx::file_size(mesh.header.vertex_count, mesh.header.face_count);
}

bool is_zero(const qmx::Triple& t) {
    return t.x == 0 && t.y == 0 && t.z == 0;
}

double length(const qmx::Triple& t) {
    // The conversion comes before the squares: as 32-bit integers, 46341 * 46341 would already
    // overflow.
    const double x = t.x, y = t.y, z = t.z;
    return std::sqrt(x * x + y * y + z * z);
}

bool is_degenerate(const qmx::Mesh& mesh, const qmx::Triple& face) {
    const qmx::Triple& a = mesh.positions[static_cast<std::size_t>(face.x)];
    const qmx::Triple& b = mesh.positions[static_cast<std::size_t>(face.y)];
    const qmx::Triple& c = mesh.positions[static_cast<std::size_t>(face.z)];
    // Differences of 32-bit values need 33 bits, their products 66: the
    // products are compared in 128 bits, so no case is rounded to zero.
    using Wide = __int128;
    const Wide ux = Wide{b.x} - a.x, uy = Wide{b.y} - a.y, uz = Wide{b.z} - a.z;
    const Wide vx = Wide{c.x} - a.x, vy = Wide{c.y} - a.y, vz = Wide{c.z} - a.z;
    // Each component of the cross product is zero when its two products are equal. For A (0, 0,
    // 0), B (2, 0, 0), C (4, 0, 0) all three pairs match; with C (0, 3, 0) the last is 6 against
    // 0, so the face has an area. A face that names a vertex twice is degenerate too.
    return uy * vz == uz * vy && uz * vx == ux * vz && ux * vy == uy * vx;
}

namespace {

LengthRange length_range(const std::vector<qmx::Triple>& normals) {
    LengthRange r;
    r.count = normals.size();
    double sum = 0;
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const double l = length(normals[i]);
        r.zero += is_zero(normals[i]) ? 1 : 0;
        // The first length replaces the default 0, which would otherwise stay the minimum for
        // good. An empty array keeps 0 for all its figures.
        r.min = i == 0 ? l : std::min(r.min, l);
        r.max = i == 0 ? l : std::max(r.max, l);
        sum += l;
    }
    r.mean = normals.empty() ? 0 : sum / static_cast<double>(normals.size());
    return r;
}

bool inside(std::int32_t index, std::size_t vertices) {
    return index >= 0 && static_cast<std::size_t>(index) < vertices;
}

}  // namespace

MeshFigures mesh_figures(const qmx::Mesh& mesh) {
    MeshFigures f;
    const std::size_t v = mesh.positions.size();
    if (v > 0) {
        f.has_positions = true;
        f.low = f.high = mesh.positions[0];
        // 64 bits hold the sum of 2^32 values of 32 bits, so the mean is rounded only at the
        // division.
        std::int64_t sum[3] = {0, 0, 0};
        for (const qmx::Triple& p : mesh.positions) {
            f.low = {std::min(f.low.x, p.x), std::min(f.low.y, p.y), std::min(f.low.z, p.z)};
            f.high = {std::max(f.high.x, p.x), std::max(f.high.y, p.y), std::max(f.high.z, p.z)};
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
        }
        for (int axis = 0; axis < 3; ++axis) {
            f.mean[axis] = static_cast<double>(sum[axis]) / static_cast<double>(v);
        }
    }
    std::vector<bool> used(v, false);
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const qmx::Triple& t = mesh.faces[i];
        const std::int32_t lo = std::min({t.x, t.y, t.z});
        const std::int32_t hi = std::max({t.x, t.y, t.z});
        f.lowest_index = i == 0 ? lo : std::min(f.lowest_index, lo);
        f.highest_index = i == 0 ? hi : std::max(f.highest_index, hi);
        f.has_faces = true;
        bool valid = true;
        for (const std::int32_t index : {t.x, t.y, t.z}) {
            if (inside(index, v)) {
                used[static_cast<std::size_t>(index)] = true;
            } else {
                valid = false;
            }
        }
        // valid must be tested first, because is_degenerate looks up positions unchecked. With 8
        // vertices, face (0, 1, 8) still marks 0 and 1 as used and raises highest_index to 8, but
        // is not tested for area.
        if (valid && is_degenerate(mesh, t)) {
            ++f.degenerate_faces;
        }
    }
    f.unused_vertices = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
    f.face_normals = length_range(mesh.face_normals);
    f.vertex_normals = length_range(mesh.vertex_normals);
    return f;
}

bool has_no_normals(const qmx::Mesh& mesh) {
    // all_of is true for an empty array, so a mesh without faces and vertices also counts as
    // having no normals.
    return std::all_of(mesh.vertex_normals.begin(), mesh.vertex_normals.end(), is_zero) &&
           std::all_of(mesh.face_normals.begin(), mesh.face_normals.end(), is_zero);
}

std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    // Zeros are stripped only behind a decimal point: 12.50 becomes "12.5" and 100.00 becomes
    // "100", not "1". A value such as -0.001 is printed as "-0.00" and shrinks to "-0", which the
    // return turns into "0".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s == "-0" ? "0" : s;
}

}  // namespace polyfold::qmxtool
