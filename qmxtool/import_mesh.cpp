/*
 * Builds one indexed mesh from the parts of one or more objects, shrinks it to given limits and
 * turns its floats into .qmx integers. join_objects merges equal positions, so the vertex count
 * that simplify_to_fit works with is one of distinct positions. qmx_coordinate goes through the
 * float's decimal text and not through float arithmetic, which keeps the multiplication exact.
 */
#include "qmxtool/import_mesh.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "asc/decimal_product.h"

namespace polyfold::qmxtool {

JoinedMesh join_objects(const std::vector<const ImportObject*>& objects) {
    JoinedMesh out;
    std::vector<Position> all;
    std::vector<Triangle> faces;
    for (const ImportObject* object : objects) {
        for (const ImportPart& part : object->parts) {
            // Part indices start at 0, so they are shifted by the vertices already gathered: after
            // a part of 4 vertices, the triangle {0, 1, 2} becomes {4, 5, 6}. It must be read
            // before this part's positions are pushed.
            const auto base = static_cast<std::uint32_t>(all.size());
            for (Position p : part.positions) {
                for (float& v : p) {
                    v += 0.0f;  // -0 becomes 0, so that the two join
                }
                all.push_back(p);
            }
            for (const Triangle& t : part.triangles) {
                faces.push_back({t[0] + base, t[1] + base, t[2] + base});
            }
            out.other_faces += part.other_faces;
        }
    }
    // The count before joining, which write_one reports as vertices read.
    out.source_vertices = all.size();
    // Without an index buffer the remap numbers the distinct positions in
    // the order of the vertex array, and keeps unused vertices.
    std::vector<unsigned int> remap(all.size());
    // The remap compares the bytes of the positions, so only identical coordinates join and near
    // ones stay apart. For positions A, B, A, C it gives 0, 1, 0, 2 and returns 3.
    const std::size_t distinct = meshopt_generateVertexRemap(
        remap.data(), nullptr, all.size(), all.data(), all.size(), sizeof(Position));
    out.positions.resize(distinct);
    if (!all.empty()) {
        meshopt_remapVertexBuffer(out.positions.data(), all.data(), all.size(), sizeof(Position),
                                  remap.data());
    }
    out.faces.reserve(faces.size());
    for (const Triangle& t : faces) {
        // No face is dropped, even when two of its corners have joined; {0, 1, 2} under the remap
        // 0, 1, 0 becomes {0, 1, 0}.
        out.faces.push_back({remap[t[0]], remap[t[1]], remap[t[2]]});
    }
    return out;
}

namespace {

// Runs the simplifier once towards `target` faces; the index buffer it
// leaves, and whether the sloppy one was needed.
std::vector<unsigned int> simplify_once(const JoinedMesh& mesh, std::size_t target,
                                        Simplification& result) {
    const std::size_t index_count = mesh.faces.size() * 3;
    // Both casts read the vectors as flat arrays, so Triangle and Position must stay three packed
    // 32-bit values without padding.
    const auto* indices = reinterpret_cast<const unsigned int*>(mesh.faces.data());
    const auto* positions = reinterpret_cast<const float*>(mesh.positions.data());
    // Sized for the whole input, as meshoptimizer requires of the destination whatever the target
    // is; the resize at the end cuts it to the indices written.
    std::vector<unsigned int> out(index_count);
    // An error bound of the mesh's whole extent: the face target decides.
    constexpr float kAnyError = 1.0f;
    std::size_t count =
        meshopt_simplify(out.data(), indices, index_count, positions, mesh.positions.size(),
                         sizeof(Position), target * 3, kAnyError, 0, &result.error);
    result.sloppy = false;
    // meshopt_simplify keeps the mesh's topology and may stop above the target. The sloppy variant
    // gives that up to get lower, and its error replaces the first one.
    if (count > target * 3) {
        count = meshopt_simplifySloppy(out.data(), indices, index_count, positions,
                                       mesh.positions.size(), sizeof(Position), target * 3,
                                       kAnyError, &result.error);
        result.sloppy = true;
    }
    out.resize(count);
    return out;
}

// Simplifying thins out the indices but leaves the position array as it was, so the vertices still
// needed have to be counted from the indices.
std::size_t used_vertices(const std::vector<unsigned int>& indices, std::size_t vertex_count) {
    std::vector<bool> used(vertex_count);
    std::size_t n = 0;
    for (const unsigned int i : indices) {
        if (!used[i]) {
            used[i] = true;
            ++n;
        }
    }
    return n;
}

}  // namespace

Simplification simplify_to_fit(JoinedMesh& mesh, std::int32_t max_faces,
                               std::int32_t max_vertices) {
    // `done` is set only at the end. Each round starts again from the untouched mesh, and the mesh
    // is changed only after a round fits, so a failed call leaves it as it was.
    Simplification result;
    const auto most_faces = static_cast<std::size_t>(max_faces);
    const auto most_vertices = static_cast<std::size_t>(max_vertices);
    std::size_t target = std::min(most_faces, mesh.faces.size());
    std::vector<unsigned int> indices;
    for (;;) {
        indices = simplify_once(mesh, target, result);
        const std::size_t faces = indices.size() / 3;
        const std::size_t vertices = used_vertices(indices, mesh.positions.size());
        if (faces <= most_faces && vertices <= most_vertices) {
            break;
        }
        // Aim below by the share of vertices that are too many, a little
        // lower still so that the next round is likely the last.
        std::size_t lower = target - 1;
        // With a target of 65535 faces, 80000 vertices left and 65535 allowed, the next target is
        // 65535 * 65535 / 80000 * 0.98, cut to 52611.
        if (vertices > most_vertices) {
            lower = std::min(lower, static_cast<std::size_t>(static_cast<double>(target) *
                                                             static_cast<double>(most_vertices) /
                                                             static_cast<double>(vertices) * 0.98));
        }
        // The target falls in every round, so the loop ends. If it is already 0, the subtraction
        // above wraps to a huge number, which the second test catches.
        if (lower == 0 || lower >= target) {
            return result;
        }
        target = lower;
    }
    // Keep the vertices in use, in their order.
    std::vector<unsigned int> renumber(mesh.positions.size(), ~0u);
    for (const unsigned int i : indices) {
        // At first 0 only marks a vertex as used and ~0u as unused. The loop below replaces each
        // mark with the new number, and since it visits each vertex once, a new number 0 can't be
        // mistaken for a mark.
        renumber[i] = 0;
    }
    std::vector<Position> kept;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        if (renumber[i] == 0) {
            renumber[i] = static_cast<unsigned int>(kept.size());
            kept.push_back(mesh.positions[i]);
        }
    }
    mesh.positions = std::move(kept);
    mesh.faces.clear();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        mesh.faces.push_back(
            {renumber[indices[i]], renumber[indices[i + 1]], renumber[indices[i + 2]]});
    }
    result.done = true;
    return result;
}

std::string decimal_text(float value) {
    // The largest float spelled out is 39 digits long.
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 0.1f gives "0.1" and not its longer binary value. The fixed format rules out an exponent.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, end.ptr);
}

std::optional<std::int32_t> qmx_coordinate(float value, std::int32_t multiply, std::int16_t scale) {
    // NaN and infinity have no decimal digits to multiply, so they are turned away before the text
    // is made.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const std::string text = decimal_text(value);
    std::size_t pos = 0;
    const bool negative = text[0] == '-';
    if (negative) {
        pos = 1;
    }
    // The sign is skipped through `pos` and put back after the product. A multiplier of 0 is
    // passed on as 1.
    const std::optional<std::int64_t> product =
        multiplied_number(text, pos, multiply == 0 ? 1 : multiply);
    if (!product) {
        return std::nullopt;
    }
    // Integer division drops the remainder towards zero, the same for both signs: with scale 2, a
    // product of 25 gives 12 and -25 gives -12. The scale must not be 0.
    return static_cast<std::int32_t>((negative ? -*product : *product) / scale);
}

}  // namespace polyfold::qmxtool
