#include <gtest/gtest.h>

#include <string>

#include "asc/directory_scan.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;

// The counts pass keeps each declared count whole beside its low 16 bits:
// the table shows the low bits, and converting needs the whole value to
// refuse what a .qmx file cannot hold.
TEST(DeclaredCounts, WholeValueIsKeptBesideItsLow16Bits) {
    struct Case {
        const char* counts;  // behind "Tri-mesh, "
        std::int32_t vertices, faces;
        std::uint16_t low_vertices, low_faces;
    };
    const Case cases[] = {
        {"Vertices: 8     Faces: 12", 8, 12, 8, 12},
        {"Vertices: 65535 Faces: 65536", 65535, 65536, 65535, 0},
        {"Vertices: 70225 Faces: 139392", 70225, 139392, 4689, 8320},
        {"Vertices: 2147483647 Faces: 2147483648", 2147483647, 0, 65535, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        const std::string path = dir.write(
            "scene.asc", "Named object: \"Grid\"\r\nTri-mesh, " + std::string(c.counts) + "\r\n");
        TextFile file;
        ASSERT_TRUE(open_text_file(file, path));
        ObjectDirectory directory;
        ASSERT_TRUE(scan_directory(file, directory));
        read_declared_counts(path, directory);
        ASSERT_NE(directory.first, nullptr);
        EXPECT_EQ(directory.first->declared_vertices, c.vertices);
        EXPECT_EQ(directory.first->declared_faces, c.faces);
        EXPECT_EQ(directory.first->VertexCount, c.low_vertices);
        EXPECT_EQ(directory.first->FaceCount, c.low_faces);
        release_all(directory);
    }
}

}  // namespace
}  // namespace polyfold
