// The bytes of the .qmx file that a whole run writes, for one triangle whose
// centring and normals are worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

std::string le32(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
}

std::string triples(const std::vector<std::int32_t>& values) {
    std::string bytes;
    for (const std::int32_t v : values) {
        bytes += le32(v);
    }
    return bytes;
}

// With scale 2 the coordinates are truncated, then divided (toward zero):
//   ( 0.9,  0.0, -4.5) -> ( 0,  0, -4) -> ( 0,  0, -2)
//   (61.5,  0.2, -4.0) -> (61,  0, -4) -> (30,  0, -2)
//   ( 1.0, 60.99, -5.0) -> ( 1, 60, -5) -> ( 0, 30, -2)
// The mean is (10, 10, -2), so the centred positions are (-10, -10, 0),
// (20, -10, 0) and (-10, 20, 0). The face A:0 B:1 C:2 has
// (B - A) x (C - A) = (30, 0, 0) x (0, 30, 0) = (0, 0, 900): with
// normal_size 100 its normal is (0, 0, 100). Every vertex sums (0, 0, 100),
// divided by 3 that is (0, 0, 33), whose direction scaled to 100 is again
// (0, 0, 100).
const char kTriangleScene[] =
    "Named object: \"Tri\"\r\n"
    "Tri-mesh, Vertices: 3     Faces: 1\r\n"
    "Vertex list:\r\n"
    "Vertex 0:  X: 0.900000     Y: 0.000000     Z: -4.500000\r\n"
    "Vertex 1:  X: 61.500000     Y: 0.200000     Z: -4.000000\r\n"
    "Vertex 2:  X: 1.000000     Y: 60.990000     Z: -5.000000\r\n"
    "Face list:\r\n"
    "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\r\n";

struct BytesCase {
    const char* label;
    std::string answer;
    bool normals;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.label;
}

class MeshFileBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(MeshFileBytes, MatchesTheHandComputedFile) {
    const BytesCase& c = GetParam();
    TempDir dir;
    dir.write("tri.asc", kTriangleScene);
    // normal_size 100, eye_distance -1, z_offset $1F4 (500), scale 2.
    const ProcessResult r =
        run_polyfold({"tri.asc", "100", "-1", "$1F4", "2"}, dir.path(), "Tri\n" + c.answer);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    const std::int32_t n = c.normals ? 100 : 0;
    std::string expected(
        "\x0A"
        "Tri      "          // length byte 10, the name filled to ten, nine kept
        "\x0E\x00"           // 14
        "\x03\x00"           // declared vertices
        "\x01\x00"           // declared faces
        "\xFF\xFF\xFF\xFF"   // eye_distance -1
        "\xF4\x01\x00\x00",  // z_offset 500
        24);
    expected += triples({-10, -10, 0, 20, -10, 0, -10, 20, 0});  // positions
    expected += triples({0, 0, n, 0, 0, n, 0, 0, n});            // vertex normals
    expected += triples({0, 1, 2});                              // the face
    expected += triples({0, 0, n});                              // its normal

    const auto bytes = dir.read("tri.qmx");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 24u + 24u * 3 + 24u * 1);
    EXPECT_EQ(*bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(E2E, MeshFileBytes,
                         ::testing::Values(BytesCase{"WithNormals", "Y", true},
                                           BytesCase{"WithoutNormals", "N", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace polyfold::e2e
