/*
 * Checks the two tests a mesh entry goes through, one on its declared counts before its lists are
 * read and one on the lists afterwards. Both return an empty optional for a sound entry, or else
 * the first problem in a fixed order, vertices ahead of faces and counts ahead of indices. The
 * cases compare whole MeshProblem values, which PrintTo spells out when they differ.
 */
#include "mesh/mesh_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "tests/support/mesh_fixture.h"

namespace polyfold {

// Prints a problem in failure messages.
void PrintTo(const MeshProblem& p, std::ostream* os) {
    *os << "{kind " << p.kind << ", part " << static_cast<int>(p.part) << ", declared "
        << p.declared << ", listed " << p.listed << ", face " << p.face << ", index " << p.index
        << "}";
}

namespace {

using support::TestStore;

// The limit is inclusive: 65535 is the largest count 16 bits hold, and 65536 is the first one
// refused.
TEST(MeshChecks, BeforeReadingTheWholeDeclaredCountsMustFitSixteenBits) {
    struct Case {
        std::int32_t vertices, faces;
        std::optional<MeshProblem> problem;
    };
    // Sets only what this kind of problem reports. The other fields keep their defaults and are
    // compared too, so a check that filled them in would fail here.
    const auto too_many = [](MeshPart part, std::int32_t declared) {
        return MeshProblem{.kind = MeshProblem::too_many, .part = part, .declared = declared};
    };
    const Case cases[] = {
        {0, 0, std::nullopt},
        {65535, 65535, std::nullopt},
        {65536, 12, too_many(MeshPart::vertices, 65536)},
        {8, 65536, too_many(MeshPart::faces, 65536)},
        {70000, 2147483647, too_many(MeshPart::vertices, 70000)},  // the vertices first
    };
    for (const Case& c : cases) {
        ObjectEntry entry;
        // The problem must come from these whole counts: 65536 cut to 16 bits is 0 and 70000 is
        // 4464, both of which look acceptable.
        entry.declared_vertices = c.vertices;
        entry.declared_faces = c.faces;
        // The 16-bit counts keep the low bits, which would fit.
        entry.VertexCount = static_cast<std::uint16_t>(c.vertices);
        entry.FaceCount = static_cast<std::uint16_t>(c.faces);
        EXPECT_EQ(problem_before_reading(entry), c.problem) << c.vertices << " " << c.faces;
    }
}

TEST(MeshChecks, AfterReadingTheListsMatchTheCountsAndEveryFaceNamesAVertex) {
    // Every case lists these three vertices, so a vertex count other than 3 is a mismatch and the
    // valid corner indices are 0 to 2.
    const std::vector<Vec3> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        std::uint16_t vertex_count, face_count;
        std::vector<Vec3> faces;
        std::optional<MeshProblem> problem;
    };
    const auto listed = [](MeshPart part, std::int32_t declared, std::int32_t listed) {
        return MeshProblem{.kind = MeshProblem::listed_otherwise,
                           .part = part,
                           .declared = declared,
                           .listed = listed};
    };
    // Face and index both count from 0: bad(1, 3) is the second face naming a fourth vertex.
    const auto bad = [](std::int32_t face, std::int32_t index) {
        return MeshProblem{.kind = MeshProblem::bad_face, .face = face, .index = index};
    };
    const Case cases[] = {
        {3, 1, {{0, 1, 2}}, std::nullopt},
        {3, 0, {}, std::nullopt},
        {4, 1, {{0, 1, 2}}, listed(MeshPart::vertices, 4, 3)},  // short of the count
        {2, 1, {{0, 1, 2}}, listed(MeshPart::vertices, 2, 3)},  // beyond it
        {3, 2, {{0, 1, 2}}, listed(MeshPart::faces, 2, 1)},
        {0, 0, {{0, 1, 2}}, listed(MeshPart::vertices, 0, 3)},  // the vertices first
        {3, 2, {{0, 1, 2}, {2, 1, 3}}, bad(1, 3)},              // at the vertex count
        {3, 2, {{0, -1, 2}, {0, 1, 7}}, bad(0, -1)},            // the first one only
        {3, 3, {{0, 1, 9}}, listed(MeshPart::faces, 3, 1)},     // the counts before the faces
    };
    for (const Case& c : cases) {
        TestStore store;
        ObjectEntry& entry = store.add("Box", three, c.faces);
        // Set after the lists are filled, so that the case's counts stand whatever add left there,
        // and can disagree with the lists.
        entry.VertexCount = c.vertex_count;
        entry.FaceCount = c.face_count;
        EXPECT_EQ(problem_after_reading(entry), c.problem)
            << c.vertex_count << " " << c.face_count << " " << c.faces.size();
    }
}

}  // namespace
}  // namespace polyfold
