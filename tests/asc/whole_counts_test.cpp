// The whole declared counts that --list shows, beside the low 16 bits that
// the entry keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/text_file.h"
#include "tests/asc/temp_dir.h"

namespace polyfold {
namespace {

// Puts all cases into one scene, an object each, and goes through the returned counts and the
// directory's linked list in step: both must follow the order of the file.
TEST(WholeCounts, AreTheDigitsOfTheTriMeshLine) {
    struct Case {
        std::string tri_mesh;
        std::uint64_t vertices, faces;
        std::uint16_t low_vertices;
    };
    // 70000 leaves 4464 in the entry. The largest 64-bit number, 18446744073709551615, is kept
    // whole, while one more gives 0; the entry gets 0 for it, not its low bits 65535. Missing
    // digits or a missing label count as 0.
    const Case cases[] = {
        {"Tri-mesh, Vertices: 8     Faces: 12", 8, 12, 8},
        {"Tri-mesh, Vertices: 70000     Faces: 65536", 70000, 65536, 70000 - 65536},
        {"Tri-mesh, Vertices: 4294967296 Faces: 3", 4294967296, 3, 0},
        {"Tri-mesh, Vertices: 18446744073709551615 Faces: 18446744073709551616",
         18446744073709551615u, 0, 0},
        {"Tri-mesh, Vertices: Faces: 2", 0, 2, 0},
        {"Tri-mesh", 0, 0, 0},
    };
    testing::TempDir dir;
    std::string scene;
    int i = 0;
    for (const Case& c : cases) {
        scene += "Named object: \"O" + std::to_string(i++) + "\"\r\n" + c.tri_mesh + "\r\n";
    }
    const std::string path = dir.write("s.asc", scene);
    ObjectDirectory directory;
    TextFile file;
    ASSERT_TRUE(open_text_file(file, path));
    ASSERT_TRUE(scan_directory(file, directory));
    read_declared_counts(path, directory);
    const std::vector<WholeCounts> counts = read_whole_counts(path, directory);
    // Must hold before the loop, which uses k for both counts and cases.
    ASSERT_EQ(counts.size(), std::size(cases));
    const ObjectEntry* e = directory.first;
    for (std::size_t k = 0; k < counts.size(); ++k, e = e->next) {
        EXPECT_EQ(counts[k].vertices, cases[k].vertices) << cases[k].tri_mesh;
        EXPECT_EQ(counts[k].faces, cases[k].faces) << cases[k].tri_mesh;
        EXPECT_EQ(e->VertexCount, cases[k].low_vertices) << cases[k].tri_mesh;
    }
    release_all(directory);
}

}  // namespace
}  // namespace polyfold
