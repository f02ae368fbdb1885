/*
 * Counts the faces of an object whose corners span no area and, when they are more than a tenth,
 * searches for a larger multiplier that leaves at most a hundredth of them. One entry point takes
 * spans and the other walks an entry's linked records; both end in the same search, which asks the
 * caller's callback for positions at one multiplier after another and recounts. The finding then
 * goes to the warning text, where a multiplier of 0 means that none was found.
 */
#include "mesh/face_areas.h"

#include <cstddef>
#include <limits>

#include "mesh/geometry.h"

namespace polyfold {

namespace {

bool names_a_position(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// More than a tenth: worth a warning.
bool too_many(std::int32_t without_area, std::int32_t faces) {
    // Multiplying in 64 bits avoids both overflow and the rounding of a division: 57 of 573 gives
    // 570 and passes, 58 gives 580 and is too many. An object without faces compares 0 with 0 and
    // gets no finding.
    return std::int64_t{without_area} * 10 > faces;
}

// At most 1 %: the faces are kept.
bool kept(std::int32_t without_area, std::int32_t faces) {
    // Stricter than the tenth above: of 573 faces 5 may stay without area (500), 6 may not (600).
    // Below 100 faces not even one may.
    return std::int64_t{without_area} * 100 <= faces;
}

// A face whose corners name three of the `count` positions and have no
// area; `position_at` gives the position at an index.
template <typename PositionAt>
bool without_area(std::int32_t a, std::int32_t b, std::int32_t c, std::size_t count,
                  const PositionAt& position_at) {
    // The index tests must stay in front, since position_at is called without a bounds check of
    // its own here.
    return names_a_position(a, count) && names_a_position(b, count) && names_a_position(c, count) &&
           has_no_area(position_at(a), position_at(b), position_at(c));
}

}  // namespace

std::int32_t count_faces_without_area(std::span<const Vec3> positions,
                                      std::span<const FaceCorners> faces) {
    const auto position_at = [&](std::int32_t i) { return positions[static_cast<std::size_t>(i)]; };
    std::int32_t count = 0;
    for (const FaceCorners& f : faces) {
        if (without_area(f.a, f.b, f.c, positions.size(), position_at)) {
            ++count;
        }
    }
    return count;
}

namespace {

// The smallest multiplier that keeps the faces, for an object of which too
// many have no area (finding holds the counts).
AreaFinding with_keeping_multiply(AreaFinding finding, std::span<const FaceCorners> faces,
                                  std::int32_t multiply, const PositionsAt& positions_at) {
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    // The counter is 64 bits wide so that the last step can pass the 32-bit maximum and end the
    // loop: from 0 or 1 it tries 10, 100 and so on to 1,000,000,000, and 10,000,000,000 stops it.
    for (std::int64_t m = std::int64_t{multiply > 0 ? multiply : 1} * 10; m <= kMost; m *= 10) {
        const std::optional<std::vector<Vec3>> at = positions_at(static_cast<std::int32_t>(m));
        if (!at) {
            break;  // beyond 32 bits here, and so at every larger multiplier
        }
        // The positions must match the original ones in number and order: a face whose index falls
        // outside them is not counted, and so would pass as kept.
        if (kept(count_faces_without_area(*at, faces), finding.faces)) {
            finding.keeping_multiply = static_cast<std::int32_t>(m);
            break;
        }
    }
    return finding;
}

}  // namespace

std::optional<AreaFinding> check_face_areas(std::span<const Vec3> positions,
                                            std::span<const FaceCorners> faces,
                                            std::int32_t multiply,
                                            const PositionsAt& positions_at) {
    AreaFinding finding;
    finding.faces = static_cast<std::int32_t>(faces.size());
    finding.without_area = count_faces_without_area(positions, faces);
    if (!too_many(finding.without_area, finding.faces)) {
        return std::nullopt;
    }
    return with_keeping_multiply(finding, faces, multiply, positions_at);
}

std::optional<AreaFinding> check_entry_face_areas(const ObjectEntry& entry, std::int32_t multiply,
                                                  const PositionsAt& positions_at) {
    // Counted on the records themselves: the lists are copied only for the
    // search, which few objects need.
    AreaFinding finding;
    const auto vertices = static_cast<std::size_t>(vertex_total(entry));
    const auto position_at = [&](std::int32_t i) { return vertex_at(entry, i); };
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        ++finding.faces;
        if (without_area(f->a, f->b, f->c, vertices, position_at)) {
            ++finding.without_area;
        }
    }
    if (!too_many(finding.without_area, finding.faces)) {
        return std::nullopt;
    }
    // The finding already holds both counts from the walk above; the search changes only its
    // multiplier.
    return with_keeping_multiply(finding, entry_faces(entry), multiply, positions_at);
}

std::string face_area_warning(const std::string& name, const AreaFinding& finding) {
    const bool one = finding.without_area == 1;
    std::string line = "Warning: " + std::to_string(finding.without_area) + " of " +
                       std::to_string(finding.faces) + (finding.faces == 1 ? " face" : " faces") +
                       " of " + name + (one ? " has" : " have") + " no area in whole units; ";
    // The multiplier search starts at 10 or more, so 0 cannot be a real result.
    if (finding.keeping_multiply != 0) {
        return line + "--multiply " + std::to_string(finding.keeping_multiply) +
               (one ? " keeps it" : " keeps them");
    }
    return line + (one ? "no --multiply keeps it" : "no --multiply keeps them");
}

std::vector<Vec3> entry_positions(const ObjectEntry& entry) {
    std::vector<Vec3> out;
    out.reserve(static_cast<std::size_t>(vertex_total(entry)));
    // List order is what makes a record's place in the vector equal the index that faces use.
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        out.push_back({v->x, v->y, v->z});
    }
    return out;
}

std::vector<FaceCorners> entry_faces(const ObjectEntry& entry) {
    std::vector<FaceCorners> out;
    out.reserve(static_cast<std::size_t>(face_total(entry)));
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        out.push_back({f->a, f->b, f->c});
    }
    return out;
}

}  // namespace polyfold
