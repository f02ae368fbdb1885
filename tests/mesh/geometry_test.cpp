/*
 * Checks centring, normals, rounding and the face index check against fixed expected values, and
 * the rounding also against std::round. The table kWorkedExamples drives two tests: one runs
 * center_mesh alone, the other runs compute_normals on the centred entry and compares face
 * normals, vertex normals and positions. The remaining tests take up what the table leaves out:
 * means and shifts at the ends of 32 bits, cross products near and beyond 64 bits, and the first
 * bad index of a face list. Tests that need entries build them in a TestStore of their own, so no
 * mesh passes from one test to the next.
 */
#include "mesh/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/mesh_fixture.h"

namespace polyfold {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using support::face_corners;
using support::face_normals;
using support::positions;
using support::TestStore;
using support::vertex_normals;

// One mesh with the results expected of it at each stage. The cases name their fields with
// designated initializers, which must follow the order of declaration, so moving a field here
// means moving it in every case that sets it. The fields with an empty default can be left out by
// cases without faces.
struct GeometryCase {
    std::string label;
    std::vector<Vec3> vertices;
    // Each Vec3 holds three corner indices into vertices, counted from 0, not a point.
    std::vector<Vec3> faces{};
    // Sixteen bits wide and signed: the table uses both a negative size and 32767, the largest
    // that fits.
    std::int16_t normal_size;
    // The vertices less their mean on each axis, the mean truncated toward zero: the x values 0,
    // 10, 0 have the mean 10 / 3 = 3 and become -3, 7, -3.
    std::vector<Vec3> centred;
    // One per face in list order. A face without area has no direction and expects zero, but still
    // takes its place in the list.
    std::vector<Vec3> face_normals{};
    // One per vertex: the normals of its faces are summed, the sum is divided by 3 with
    // truncation, and the direction of that is scaled to normal_size. With size 1, a sum of 5
    // gives 1 and a normal of length 1, while a sum of 2 gives 0 and no normal.
    std::vector<Vec3> vertex_normals;
};

// Must stay above kWorkedExamples, which copies it: objects at namespace scope that need code to
// set them up are initialised in the order of their definitions within a file.
const std::vector<Vec3> kTri{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
const std::vector<Vec3> kTriCentred{{-3, -3, 0}, {7, -3, 0}, {-3, 7, 0}};
// The normal of kTri at size 256: its sides (10, 0, 0) and (0, 10, 0) have the cross product (0,
// 0, 100), and only the direction of that counts. Swapping two corners of the face turns it into
// kDown.
constexpr Vec3 kUp{0, 0, 256};
constexpr Vec3 kDown{0, 0, -256};
// Expected wherever no direction is left: a face without area, a vertex on no face, or a sum that
// cancels or truncates to nothing.
constexpr Vec3 kZero{};

// Worked examples of the centring and of the normals made after it.
const std::vector<GeometryCase> kWorkedExamples = {
    {.label = "triangle",
     .vertices = kTri,
     .faces = {{0, 1, 2}},
     .normal_size = 256,
     .centred = kTriCentred,
     .face_normals = {kUp},
     .vertex_normals = {kUp, kUp, kUp}},
    {.label = "reversed triangle",
     .vertices = kTri,
     .faces = {{0, 2, 1}},
     .normal_size = 256,
     .centred = kTriCentred,
     .face_normals = {kDown},
     .vertex_normals = {kDown, kDown, kDown}},
    // The sign enters the face normals and again the final scaling.
    {.label = "negative size",
     .vertices = kTri,
     .faces = {{0, 1, 2}},
     .normal_size = -256,
     .centred = kTriCentred,
     .face_normals = {kDown},
     .vertex_normals = {kUp, kUp, kUp}},
    // A sum of 2 truncates to 0 before the direction is taken.
    {.label = "size 2",
     .vertices = kTri,
     .faces = {{0, 1, 2}},
     .normal_size = 2,
     .centred = kTriCentred,
     .face_normals = {{0, 0, 2}},
     .vertex_normals = {kZero, kZero, kZero}},
    // Vertices 0..2 collect 3 or 5, vertex 3 only 2.
    {.label = "size 1",
     .vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
     .faces = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {1, 3, 2}, {1, 3, 2}},
     .normal_size = 1,
     .centred = {{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}, {5, 5, 0}},
     .face_normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
     .vertex_normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, kZero}},
    {.label = "collinear and coincident faces",
     .vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}},
     .faces = {{0, 1, 2}, {0, 1, 3}, {2, 2, 2}},
     .normal_size = 256,
     .centred = {{-7, -2, 0}, {3, -2, 0}, {-7, 8, 0}, {13, -2, 0}},
     .face_normals = {kUp, kZero, kZero},
     .vertex_normals = {kUp, kUp, kUp, kZero}},
    // The cross product is (1, 1, 0).
    {.label = "n = (1, 1, 0)",
     .vertices = {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}},
     .faces = {{0, 1, 2}},
     .normal_size = 256,
     .centred = {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}},
     .face_normals = {{181, 181, 0}},
     .vertex_normals = {{181, 181, 0}, {181, 181, 0}, {181, 181, 0}}},
    // The cross product is (1, 2, 2): 512 / 3 = 170.67 rounds up. The
    // vertices' q = (28, 56, 56) points slightly elsewhere.
    {.label = "n = (1, 2, 2)",
     .vertices = {{0, 0, 0}, {-2, -1, 2}, {0, -1, 1}},
     .faces = {{0, 1, 2}},
     .normal_size = 256,
     .centred = {{0, 0, -1}, {-2, -1, 1}, {0, -1, 0}},
     .face_normals = {{85, 171, 171}},
     .vertex_normals = {{84, 171, 171}, {84, 171, 171}, {84, 171, 171}}},
    // Vertices 0 and 2 sum (256, 128, 0): q = (85, 42, 0) gives (115, 57, 0),
    // where the untruncated sum would give (114, 57, 0).
    {.label = "truncated sum direction",
     .vertices = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
     .faces = {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}},
     .normal_size = 128,
     .centred = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
     .face_normals = {{128, 0, 0}, {128, 0, 0}, {0, 128, 0}},
     .vertex_normals = {{115, 57, 0}, {128, 0, 0}, {115, 57, 0}, {0, 128, 0}}},
    {.label = "cancelling pair",
     .vertices = kTri,
     .faces = {{0, 1, 2}, {0, 2, 1}},
     .normal_size = 256,
     .centred = kTriCentred,
     .face_normals = {kUp, kDown},
     .vertex_normals = {kZero, kZero, kZero}},
    // The squared length of the cross product is 8.1e9, beyond 32 bits.
    {.label = "300-unit edges",
     .vertices = {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}},
     .faces = {{0, 1, 2}},
     .normal_size = 256,
     .centred = {{-100, -100, 0}, {200, -100, 0}, {-100, 200, 0}},
     .face_normals = {kUp},
     .vertex_normals = {kUp, kUp, kUp}},
    // Six faces sum 6 * 32767; q = 2 * 32767, whose square exceeds 32 bits.
    {.label = "size 32767, six faces",
     .vertices = kTri,
     .faces = std::vector<Vec3>(6, Vec3{0, 1, 2}),
     .normal_size = 32767,
     .centred = kTriCentred,
     .face_normals = std::vector<Vec3>(6, Vec3{0, 0, 32767}),
     .vertex_normals = std::vector<Vec3>(3, Vec3{0, 0, 32767})},
    // n = (8353160, 114912799, 0): x / L * 200 = 14.4999999999999995 gives
    // 14 in double; multiplying by 200 before dividing would round to 15.
    {.label = "division before scaling",
     .vertices = {{0, 0, 0}, {0, 0, 1}, {114912799, -8353160, 0}},
     .faces = {{0, 1, 2}},
     .normal_size = 200,
     .centred = {{-38304266, 2784386, 0}, {-38304266, 2784386, 1}, {76608533, -5568774, 0}},
     .face_normals = {{14, 199, 0}},
     .vertex_normals = std::vector<Vec3>(3, Vec3{12, 200, 0})},
    {.label = "mean 2",
     .vertices = {{1, 0, 0}, {2, 0, 0}, {4, 0, 0}},
     .normal_size = 256,
     .centred = {{-1, 0, 0}, {0, 0, 0}, {2, 0, 0}},
     .vertex_normals = {kZero, kZero, kZero}},
    // -7 / 3 truncates toward zero to -2, not -3.
    {.label = "mean -2",
     .vertices = {{-1, 0, 0}, {-2, 0, 0}, {-4, 0, 0}},
     .normal_size = 256,
     .centred = {{1, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
     .vertex_normals = {kZero, kZero, kZero}},
};

TEST(Geometry, CentringWorkedExamples) {
    for (const GeometryCase& c : kWorkedExamples) {
        SCOPED_TRACE(c.label);
        TestStore store;
        ObjectEntry& m = store.add("m", c.vertices, c.faces);
        // An ASSERT, since positions compared after a refused centring would only add misleading
        // failures.
        ASSERT_EQ(center_mesh(m), CenterResult::centred);
        EXPECT_EQ(positions(m), c.centred);
        EXPECT_EQ(face_corners(m), c.faces);  // the faces stay as they are
    }
}

// Centring followed by the normals, as a conversion runs them.
TEST(Geometry, NormalsWorkedExamples) {
    // Runs over the same table, so a case added for the normals must also have the right centred
    // positions.
    for (const GeometryCase& c : kWorkedExamples) {
        SCOPED_TRACE(c.label);
        TestStore store;
        ObjectEntry& m = store.add("m", c.vertices, c.faces);
        ASSERT_EQ(center_mesh(m), CenterResult::centred);
        compute_normals(m, c.normal_size);
        EXPECT_EQ(face_normals(m), c.face_normals);
        EXPECT_EQ(vertex_normals(m), c.vertex_normals);
        EXPECT_EQ(positions(m), c.centred);  // the normals move no vertex
    }
}

// Centring moves all vertices by one offset, which drops out of the sides a cross product is made
// from. Both entries must therefore get identical normals, to the last unit.
TEST(Geometry, NormalsDoNotDependOnCentring) {
    const std::vector<Vec3> vertices{{1000, -2000, 513},  {1310, -1985, 600}, {1022, -1700, 590},
                                     {1200, -1800, 1100}, {999, -2001, 514},  {1500, -1500, 700}};
    const std::vector<Vec3> faces{{0, 1, 2}, {0, 2, 3}, {1, 3, 2}, {3, 4, 5}, {5, 1, 0}};
    TestStore store;
    ObjectEntry& raw = store.add("raw", vertices, faces);
    ObjectEntry& centred = store.add("centred", vertices, faces);
    ASSERT_EQ(center_mesh(centred), CenterResult::centred);
    // Makes sure the shift was not zero, as the comparison below would then prove nothing. Here
    // the mean is (1171, -1831, 669), so x = 1000 becomes -171.
    ASSERT_NE(positions(centred), positions(raw));
    compute_normals(raw, 200);
    compute_normals(centred, 200);
    EXPECT_EQ(face_normals(centred), face_normals(raw));
    EXPECT_EQ(vertex_normals(centred), vertex_normals(raw));
}

// With no vertices there is nothing to divide the sum by, so the empty list has a result of its
// own.
TEST(Geometry, EmptyListHasNoMean) {
    TestStore store;
    ObjectEntry& m = store.add("m");
    EXPECT_EQ(center_mesh(m), CenterResult::no_vertices);
}

TEST(Geometry, CentringThatWouldLeave32BitsMovesNothing) {
    // The sum -2^31 - 1 gives the mean -715827883; 2^31 - 1 minus it does not fit.
    const std::vector<Vec3> wide{{kMax, 0, 0}, {kMin, 1, 0}, {kMin, 2, 0}};
    TestStore store;
    ObjectEntry& m = store.add("m", wide);
    EXPECT_EQ(center_mesh(m), CenterResult::too_large);
    // Comparing whole positions also covers y, whose mean of 1 would have fitted: one axis out of
    // range holds back the others too.
    EXPECT_EQ(positions(m), wide);

    // Both extremes together have the mean 0 and stay where they are.
    ObjectEntry& edge = store.add("edge", {{kMax, kMin, 5}, {kMin, kMax, -5}});
    // On x the sum is -1, and -1 / 2 truncates to 0. Rounded down it would be -1, and taking that
    // from kMax would leave 32 bits.
    EXPECT_EQ(center_mesh(edge), CenterResult::centred);
    EXPECT_EQ(positions(edge), (std::vector<Vec3>{{kMax, kMin, 5}, {kMin, kMax, -5}}));
}

TEST(Geometry, CrossProductBeyond64BitsIsExact) {
    // Every component of the cross product is +-(2^32 - 1)^2, about 1.8e19; a
    // 64-bit product would wrap to -(2^33 - 1) and turn the signs round.
    TestStore store;
    ObjectEntry& m =
        store.add("m", {{kMin, kMin, kMin}, {kMax, kMin, kMax}, {kMin, kMax, kMax}}, {{0, 1, 2}});
    compute_normals(m, 256);
    // The three components are equal in size, so each is 256 / sqrt(3) = 147.8, rounded to 148.
    // The signs show whether the products wrapped.
    EXPECT_EQ(face_normals(m), (std::vector<Vec3>{{-148, -148, 148}}));
    EXPECT_EQ(vertex_normals(m), std::vector<Vec3>(3, Vec3{-148, -148, 148}));
}

TEST(Geometry, CrossProductNear2To63IsExact) {
    // Sides of 2^31 - 1 each way: the x component is 2 (2^31 - 1)^2, just
    // below 2^63, the largest that 64-bit products of such sides reach.
    TestStore store;
    // Uses -kMax rather than kMin, whose size of 2^31 would take the sides past the range meant
    // here.
    ObjectEntry& m = store.add("m", {{0, 0, 0}, {0, -kMax, -kMax}, {0, kMax, -kMax}}, {{0, 1, 2}});
    compute_normals(m, 256);
    EXPECT_EQ(face_normals(m), (std::vector<Vec3>{{256, 0, 0}}));
}

TEST(Geometry, RoundingHalvesAwayFromZeroAsStdRound) {
    // Adding 0.5 to this value gives exactly 1.0 in double, so rounding by floor(v + 0.5) would
    // return 1 where 0 is right.
    const double largest_below_half = std::nextafter(0.5, 0.0);
    const std::vector<double> cases = {
        0.0,
        -0.0,
        0.5,
        -0.5,
        1.5,
        -1.5,
        2.5,
        -2.5,
        largest_below_half,
        -largest_below_half,
        std::nextafter(0.5, 1.0),
        std::nextafter(-0.5, -1.0),
        std::nextafter(2.5, 0.0),
        std::nextafter(-2.5, 0.0),
        255.49999999999997,
        255.5,
        -256.5,
        32767.5,
        -32768.5,
        1e-300,
        -1e-300,
        2147483646.5,
        -2147483647.5,
        2147483646.9999998,
        -2147483648.25,
    };
    for (const double v : cases) {
        EXPECT_EQ(round_half_away(v), static_cast<std::int32_t>(std::round(v))) << v;
    }
    // Fractions anywhere, at the sizes normals take and at every scale up to
    // 32 bits.
    std::mt19937_64 random(7);
    // The generator's fixed seed gives the same values on every run, so a failure can be repeated.
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 32));
        // The top 53 bits make a fraction in [0, 1), stretched to [-1, 1). Multiplying by scale -
        // 1, at most 2^31 - 1, keeps the rounded result within 32 bits, without which the cast
        // would be undefined.
        const double v = (static_cast<double>(random() >> 11) * 0x1p-53 * 2 - 1) * (scale - 1);
        ASSERT_EQ(round_half_away(v), static_cast<std::int32_t>(std::round(v))) << v;
        // Random values seldom fall on a half, so one is made next to each. Below 2^31 a double
        // holds it exactly.
        const double half = std::floor(v) + 0.5;
        ASSERT_EQ(round_half_away(half), static_cast<std::int32_t>(std::round(half))) << half;
    }
}

// Each case is put on the three vertices of kTri, so the valid indices are 0 to 2. The result
// names the face by its place in the list and gives the offending index as it stands; later bad
// faces go unreported.
TEST(Geometry, FindBadFaceNamesTheFirstOutOfRangeIndex) {
    struct Case {
        std::vector<Vec3> faces;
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
        TestStore store;
        ObjectEntry& m = store.add("m", kTri, cases[i].faces);
        const std::optional<BadFace> found = find_bad_face(m);
        // Stops here on a mismatch, as the lines below read both optionals.
        ASSERT_EQ(found.has_value(), cases[i].expected.has_value());
        if (found) {
            EXPECT_EQ(found->face, cases[i].expected->face);
            EXPECT_EQ(found->index, cases[i].expected->index);
        }
    }
}

}  // namespace
}  // namespace polyfold
