// --multiply: coordinates multiplied exactly on their digits before the
// fraction is dropped, then divided by scale.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "tests/support/pipeline.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

struct Read {
    MeshReadResult result = MeshReadResult::complete;
    std::vector<Vec3> vertices;
    // The positions read again with the multiplier by read_positions_at,
    // the settings' own multiplier left at 0.
    std::optional<std::vector<Vec3>> again;
};

// Reads the one vertex line of an object T with this multiplier and scale.
Read read_vertex_line(const std::string& vertex_line, std::int32_t multiply, std::int16_t scale) {
    support::TempDir dir;
    const std::string path = dir.write(
        "m.asc", "Named object: \"T\"\r\nTri-mesh, Vertices: 1 Faces: 1\r\nVertex list:\r\n" +
                     vertex_line + "\r\nFace list:\r\nFace 0: A:0 B:0 C:0\r\n");
    ObjectDirectory directory;
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path));
    EXPECT_TRUE(scan_directory(file, directory));
    ConversionSettings settings;
    settings.input_path = path;
    settings.multiply = multiply;
    settings.scale = scale;
    Read read;
    read.result = support::read_named_mesh("T", directory, settings);
    for (const VertexRecord* v = directory.first->first_vertex; v != nullptr; v = v->next) {
        read.vertices.push_back({v->x, v->y, v->z});
    }
    if (multiply != 0) {
        ConversionSettings without = settings;
        without.multiply = 0;
        read.again = read_positions_at(directory, *directory.first, without, multiply);
        // Kept apart: the entry's list is as the reading left it.
        EXPECT_EQ(vertex_total(*directory.first), static_cast<std::int32_t>(read.vertices.size()));
    }
    release_all(directory);
    return read;
}

TEST(Multiply, IsExactOnTheDigitsAndTruncatesTowardZero) {
    struct Case {
        std::string line;
        std::int32_t multiply;
        std::int16_t scale;
        Vec3 vertex;
    };
    const Case cases[] = {
        // Millimetres of a scene in metres; no blank behind the colons.
        {"Vertex 0:  X:-0.654339     Y:3.933867     Z:-0.788524", 1000, 1, {-654, 3933, -788}},
        // 0.29 and 0.57 are no binary fractions: still 29 and 57, never 28 or 56.
        {"Vertex 0: X: 0.29 Y: 0.57 Z: -0.29", 100, 1, {29, 57, -29}},
        // Every fraction digit counts, however many there are.
        {"Vertex 0: X: 0.99999999999999999999 Y: 1.0000000000000000001 Z: 2.5", 7, 1, {6, 7, 17}},
        {"Vertex 0: X: 0.0000000001 Y: -0.999 Z: 0.5", 2147483647, 1, {0, -2145336163, 1073741823}},
        // An exponent is ignored, as without the option; so is a second point.
        {"Vertex 0: X: 1.5e+002 Y: -2.25E-1 Z: 1.2.3", 10, 1, {15, -22, 12}},
        // Then scale divides, truncating toward zero.
        {"Vertex 0: X: -12.75 Y: 4.5 Z: 100.0", 4, 3, {-17, 6, 133}},
        {"Vertex 0: X: -12.75 Y: 4.5 Z: 100.0", 4, -2, {25, -9, -200}},
        // A point without digits before or behind it, and no digits at all.
        {"Vertex 0: X: .5 Y: 5. Z: -", 10, 1, {5, 50, 0}},
        // Only "-" is a sign, as without the option.
        {"Vertex 0: X: +5.0 Y: 1 Z: 1", 3, 1, {0, 3, 3}},
        {"Vertex 0: X: 2147483647 Y: -2147483647 Z: 214748364.7",
         1,
         1,
         {2147483647, -2147483647, 214748364}},
        {"Vertex 0: X: 214748364.79 Y: 0 Z: 0", 10, 1, {2147483647, 0, 0}},
        // Without the option the fraction is not read at all.
        {"Vertex 0: X: -0.654339 Y: 12.99 Z: 1.5e+002", 0, 1, {0, 12, 1}},
    };
    for (const Case& c : cases) {
        const Read read = read_vertex_line(c.line, c.multiply, c.scale);
        EXPECT_EQ(read.result, MeshReadResult::complete) << c.line;
        ASSERT_EQ(read.vertices.size(), 1u) << c.line;
        EXPECT_EQ(read.vertices[0], c.vertex) << c.line << " times " << c.multiply;
        // Read again for the faces-without-area check, the positions are the same.
        if (c.multiply != 0) {
            EXPECT_EQ(read.again, read.vertices) << c.line << " times " << c.multiply;
        }
    }
}

TEST(Multiply, AProductBeyondThirtyTwoBitsEndsTheReading) {
    for (const char* line : {
             "Vertex 0: X: 214748364.8 Y: 0 Z: 0",   // 2^31 after the multiplication
             "Vertex 0: X: 0 Y: -214748364.8 Z: 0",  // -2^31 too
             "Vertex 0: X: 0 Y: 0 Z: 99999999999999999999",
             "Vertex 0: X: 0 Y: 0 Z: 2147483648",  // beyond 32 bits before it
         }) {
        const Read read = read_vertex_line(line, 10, 1);
        EXPECT_EQ(read.result, MeshReadResult::coordinate_too_large) << line;
        EXPECT_TRUE(read.vertices.empty()) << line;
        EXPECT_EQ(read.again, std::nullopt) << line;
    }
    // The same digits without the option read as they always have.
    EXPECT_EQ(read_vertex_line("Vertex 0: X: 0 Y: 0 Z: 2147483648", 0, 1).vertices[0],
              (Vec3{0, 0, 0}));
}

// The positions read again are those of the scanned file: a scene changed
// since gives none, and the directory is not marked (the mesh was read
// before the change).
TEST(Multiply, PositionsReadAgainComeOnlyFromTheScannedFile) {
    support::TempDir dir;
    const std::string scene =
        "Named object: \"T\"\r\nTri-mesh, Vertices: 2 Faces: 0\r\nVertex list:\r\n"
        "Vertex 0: X: 0.25 Y: 1.5 Z: -2.75\r\nVertex 1: X: 3 Y: 0.01 Z: 0\r\nFace list:\r\n";
    const std::string path = dir.write("m.asc", scene);
    ObjectDirectory directory;
    ASSERT_EQ(support::scan_scene(path, directory), support::SceneScan::scanned);
    ConversionSettings settings;
    settings.input_path = path;
    settings.scale = 2;
    EXPECT_EQ(read_positions_at(directory, *directory.first, settings, 100),
              (std::vector<Vec3>{{12, 75, -137}, {150, 0, 0}}));
    dir.write("m.asc", scene + "\r\n");
    EXPECT_EQ(read_positions_at(directory, *directory.first, settings, 100), std::nullopt);
    EXPECT_FALSE(directory.scanned_file_changed);
    release_all(directory);
}

}  // namespace
}  // namespace polyfold
