#include "mesh/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace polyfold {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// x, y, z of a position or normal, or a, b, c of a face; printed readably by
// the test framework.
using Triple = std::array<std::int32_t, 3>;

// One object in a store without a memory meter, released at the end.
struct Mesh {
    ObjectDirectory dir;
    ObjectEntry* entry = nullptr;
    Mesh(const std::vector<Triple>& vertices, const std::vector<Triple>& faces) {
        entry = &append_entry(dir, "Obj", 1, 0);
        for (const Triple& v : vertices) {
            append_vertex(dir, *entry, v[0], v[1], v[2]);
        }
        for (const Triple& f : faces) {
            append_face(dir, *entry, f[0], f[1], f[2]);
        }
    }
    ~Mesh() { release_all(dir); }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<Triple> positions() const {
        std::vector<Triple> out;
        for (const VertexRecord* v = entry->first_vertex; v != nullptr; v = v->next) {
            out.push_back({v->x, v->y, v->z});
        }
        return out;
    }
    std::vector<Triple> vertex_normals() const {
        std::vector<Triple> out;
        for (const VertexRecord* v = entry->first_vertex; v != nullptr; v = v->next) {
            out.push_back({v->nx, v->ny, v->nz});
        }
        return out;
    }
    std::vector<Triple> face_normals() const {
        std::vector<Triple> out;
        for (const FaceRecord* f = entry->first_face; f != nullptr; f = f->next) {
            out.push_back({f->nx, f->ny, f->nz});
        }
        return out;
    }
};

struct GeometryCase {
    std::string label;
    std::vector<Triple> vertices;
    std::vector<Triple> faces;
    std::int16_t normal_size;
    std::vector<Triple> centred;
    std::vector<Triple> face_normals;
    std::vector<Triple> vertex_normals;
};

const std::vector<Triple> kTri{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
const std::vector<Triple> kTriCentred{{-3, -3, 0}, {7, -3, 0}, {-3, 7, 0}};
constexpr Triple kUp{0, 0, 256};
constexpr Triple kDown{0, 0, -256};
constexpr Triple kZero{};

// Centring followed by the normals, as a conversion runs them.
TEST(Geometry, CentringAndNormalsWorkedExamples) {
    const std::vector<GeometryCase> cases = {
        {"triangle", kTri, {{0, 1, 2}}, 256, kTriCentred, {kUp}, {kUp, kUp, kUp}},
        {"reversed triangle", kTri, {{0, 2, 1}}, 256, kTriCentred, {kDown}, {kDown, kDown, kDown}},
        // The sign enters the face normals and again the final scaling.
        {"negative size", kTri, {{0, 1, 2}}, -256, kTriCentred, {kDown}, {kUp, kUp, kUp}},
        // A sum of 2 truncates to 0 before the direction is taken.
        {"size 2", kTri, {{0, 1, 2}}, 2, kTriCentred, {{0, 0, 2}}, {kZero, kZero, kZero}},
        // Vertices 0..2 collect 3 or 5, vertex 3 only 2.
        {"size 1",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
         {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {1, 3, 2}, {1, 3, 2}},
         1,
         {{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}, {5, 5, 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, kZero}},
        {"collinear and coincident faces",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}},
         {{0, 1, 2}, {0, 1, 3}, {2, 2, 2}},
         256,
         {{-7, -2, 0}, {3, -2, 0}, {-7, 8, 0}, {13, -2, 0}},
         {kUp, kZero, kZero},
         {kUp, kUp, kUp, kZero}},
        // The cross product is (1, 1, 0).
        {"n = (1, 1, 0)",
         {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}},
         {{0, 1, 2}},
         256,
         {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}},
         {{181, 181, 0}},
         {{181, 181, 0}, {181, 181, 0}, {181, 181, 0}}},
        // The cross product is (1, 2, 2): 512 / 3 = 170.67 rounds up. The
        // vertices' q = (28, 56, 56) points slightly elsewhere.
        {"n = (1, 2, 2)",
         {{0, 0, 0}, {-2, -1, 2}, {0, -1, 1}},
         {{0, 1, 2}},
         256,
         {{0, 0, -1}, {-2, -1, 1}, {0, -1, 0}},
         {{85, 171, 171}},
         {{84, 171, 171}, {84, 171, 171}, {84, 171, 171}}},
        // Vertices 0 and 2 sum (256, 128, 0): q = (85, 42, 0) gives (115, 57, 0),
        // where the untruncated sum would give (114, 57, 0).
        {"truncated sum direction",
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
         {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}},
         128,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
         {{128, 0, 0}, {128, 0, 0}, {0, 128, 0}},
         {{115, 57, 0}, {128, 0, 0}, {115, 57, 0}, {0, 128, 0}}},
        {"cancelling pair",
         kTri,
         {{0, 1, 2}, {0, 2, 1}},
         256,
         kTriCentred,
         {kUp, kDown},
         {kZero, kZero, kZero}},
        // The squared length of the cross product is 8.1e9, beyond 32 bits.
        {"300-unit edges",
         {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}},
         {{0, 1, 2}},
         256,
         {{-100, -100, 0}, {200, -100, 0}, {-100, 200, 0}},
         {kUp},
         {kUp, kUp, kUp}},
        // Six faces sum 6 * 32767; q = 2 * 32767, whose square exceeds 32 bits.
        {"size 32767, six faces", kTri, std::vector<Triple>(6, Triple{0, 1, 2}), 32767, kTriCentred,
         std::vector<Triple>(6, Triple{0, 0, 32767}), std::vector<Triple>(3, Triple{0, 0, 32767})},
        // n = (8353160, 114912799, 0): x / L * 200 = 14.4999999999999995 gives
        // 14 in double; multiplying by 200 before dividing would round to 15.
        {"division before scaling",
         {{0, 0, 0}, {0, 0, 1}, {114912799, -8353160, 0}},
         {{0, 1, 2}},
         200,
         {{-38304266, 2784386, 0}, {-38304266, 2784386, 1}, {76608533, -5568774, 0}},
         {{14, 199, 0}},
         std::vector<Triple>(3, Triple{12, 200, 0})},
        {"mean 2",
         {{1, 0, 0}, {2, 0, 0}, {4, 0, 0}},
         {},
         256,
         {{-1, 0, 0}, {0, 0, 0}, {2, 0, 0}},
         {},
         {kZero, kZero, kZero}},
        // -7 / 3 truncates toward zero to -2, not -3.
        {"mean -2",
         {{-1, 0, 0}, {-2, 0, 0}, {-4, 0, 0}},
         {},
         256,
         {{1, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
         {},
         {kZero, kZero, kZero}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.label);
        Mesh m(c.vertices, c.faces);
        ASSERT_EQ(center_mesh(*m.entry), CenterResult::centred);
        EXPECT_EQ(m.positions(), c.centred);
        compute_normals(*m.entry, c.normal_size);
        EXPECT_EQ(m.face_normals(), c.face_normals);
        EXPECT_EQ(m.vertex_normals(), c.vertex_normals);
    }
}

TEST(Geometry, NormalsDoNotDependOnCentring) {
    const std::vector<Triple> vertices{{1000, -2000, 513},  {1310, -1985, 600}, {1022, -1700, 590},
                                       {1200, -1800, 1100}, {999, -2001, 514},  {1500, -1500, 700}};
    const std::vector<Triple> faces{{0, 1, 2}, {0, 2, 3}, {1, 3, 2}, {3, 4, 5}, {5, 1, 0}};
    Mesh raw(vertices, faces);
    Mesh centred(vertices, faces);
    ASSERT_EQ(center_mesh(*centred.entry), CenterResult::centred);
    ASSERT_NE(centred.positions(), raw.positions());
    compute_normals(*raw.entry, 200);
    compute_normals(*centred.entry, 200);
    EXPECT_EQ(centred.face_normals(), raw.face_normals());
    EXPECT_EQ(centred.vertex_normals(), raw.vertex_normals());
}

TEST(Geometry, EmptyListHasNoMean) {
    Mesh m({}, {});
    EXPECT_EQ(center_mesh(*m.entry), CenterResult::no_vertices);
}

TEST(Geometry, CentringThatWouldLeave32BitsMovesNothing) {
    // The sum -2^31 - 1 gives the mean -715827883; 2^31 - 1 minus it does not fit.
    const std::vector<Triple> wide{{kMax, 0, 0}, {kMin, 1, 0}, {kMin, 2, 0}};
    Mesh m(wide, {});
    EXPECT_EQ(center_mesh(*m.entry), CenterResult::too_large);
    EXPECT_EQ(m.positions(), wide);

    // Both extremes together have the mean 0 and stay where they are.
    Mesh edge({{kMax, kMin, 5}, {kMin, kMax, -5}}, {});
    EXPECT_EQ(center_mesh(*edge.entry), CenterResult::centred);
    EXPECT_EQ(edge.positions(), (std::vector<Triple>{{kMax, kMin, 5}, {kMin, kMax, -5}}));
}

TEST(Geometry, CrossProductBeyond64BitsIsExact) {
    // Every component of the cross product is +-(2^32 - 1)^2, about 1.8e19; a
    // 64-bit product would wrap to -(2^33 - 1) and turn the signs round.
    Mesh m({{kMin, kMin, kMin}, {kMax, kMin, kMax}, {kMin, kMax, kMax}}, {{0, 1, 2}});
    compute_normals(*m.entry, 256);
    EXPECT_EQ(m.face_normals(), (std::vector<Triple>{{-148, -148, 148}}));
    EXPECT_EQ(m.vertex_normals(), std::vector<Triple>(3, Triple{-148, -148, 148}));
}

TEST(Geometry, FindBadFaceNamesTheFirstOutOfRangeIndex) {
    struct Case {
        std::vector<Triple> faces;
        std::optional<BadFace> expected;
    };
    const std::vector<Case> cases = {
        {{{0, 1, 2}, {2, 1, 0}}, std::nullopt},
        {{}, std::nullopt},
        {{{0, 1, 2}, {0, -1, 2}}, BadFace{1, -1}},
        {{{0, 1, 3}}, BadFace{0, 3}},  // at the vertex count
        {{{0, 1, 2}, {kMin, 0, 0}, {0, 0, 9}}, BadFace{1, kMin}},
        {{{2, 1, 0}, {1, 2, kMax}}, BadFace{1, kMax}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Mesh m(kTri, cases[i].faces);
        const std::optional<BadFace> found = find_bad_face(*m.entry);
        ASSERT_EQ(found.has_value(), cases[i].expected.has_value());
        if (found) {
            EXPECT_EQ(found->face, cases[i].expected->face);
            EXPECT_EQ(found->index, cases[i].expected->index);
        }
    }
}

}  // namespace
}  // namespace polyfold
