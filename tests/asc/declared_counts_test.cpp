#include <gtest/gtest.h>

#include <string>

#include "asc/directory_scan.h"
#include "mesh/mesh_store.h"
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

// Shared among threads, every entry still gets the counts of its own
// Tri-mesh line, and a file that is not the scanned one any more is noticed.
TEST(DeclaredCounts, ThreadsReadEveryEntrysOwnCounts) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 700; ++i) {
        text += "Named object: \"O" + std::to_string(i) +
                "\"\r\nTri-mesh, Vertices: " + std::to_string(i) +
                " Faces: " + std::to_string(70000 + i) + "\r\n";
    }
    const std::string path = dir.write("scene.asc", text);
    for (const int threads : {1, 2, 3, 8, kAutomaticThreads}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        TextFile file;
        ASSERT_TRUE(open_text_file(file, path));
        ObjectDirectory directory;
        ASSERT_TRUE(scan_directory(file, directory, false, threads));
        read_declared_counts(path, directory, threads);
        EXPECT_FALSE(directory.scanned_file_changed);
        int i = 0;
        for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next, ++i) {
            ASSERT_EQ(e->declared_vertices, i);
            ASSERT_EQ(e->declared_faces, 70000 + i);
        }
        EXPECT_EQ(i, 700);

        // The same scene written anew after the scan: every way of reading
        // the counts notices it.
        dir.write("scene.asc", text + "\r\n");
        read_declared_counts(path, directory, threads);
        EXPECT_TRUE(directory.scanned_file_changed);
        dir.write("scene.asc", text);
        release_all(directory);
    }
}

}  // namespace
}  // namespace polyfold
