// The counts declared on each object's Tri-mesh line, as the scan hands them
// over with the object: whole, and their low 16 bits in the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;

struct Scanned {
    std::vector<SceneObject> objects;
    std::vector<ObjectEntry> entries;  // copies, without their links
};

Scanned scan(const std::string& path, bool lenient, int threads) {
    Scanned scanned;
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path));
    ObjectDirectory directory;
    EXPECT_TRUE(scan_directory(file, directory, lenient, threads));
    for (SceneObject object : directory.objects) {
        object.name = {};  // the entry it names goes with the directory
        scanned.objects.push_back(object);
    }
    for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next) {
        scanned.entries.push_back(*e);
        scanned.entries.back().next = nullptr;
    }
    release_all(directory);
    return scanned;
}

// The table shows the low bits, and converting needs the whole value to
// refuse what a .qmx file cannot hold. Every object gets the counts of its
// own line, also the one that follows an object of its name.
TEST(DeclaredCounts, EachObjectKeepsTheWholeCountsOfItsOwnLineBesideTheirLow16Bits) {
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
        // The digits are taken behind any blanks, none included.
        {"Vertices:8 Faces:12", 8, 12, 8, 12},
        {"Vertices:\t 8\tFaces:   12", 8, 12, 8, 12},
        {"Vertices 8 Faces: 12 Extra: 3", 12, 3, 12, 3},
        {"Vertices: x Faces: 4", 0, 4, 0, 4},
        {"Vertices: 8", 8, 0, 8, 0},
        {"8 12", 0, 0, 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        const std::string path =
            dir.write("scene.asc",
                      "Named object: \"Grid\"\r\nTri-mesh, Vertices: 1 Faces: 2\r\n"
                      "Named object: \"Grid\"\r\nTri-mesh, " +
                          std::string(c.counts) + "\r\n" + "Named object: \"Other\"\r\nTri-mesh, " +
                          c.counts + "\r\n");
        for (const bool lenient : {false, true}) {
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(std::string(lenient ? "lenient, " : "strict, ") +
                             std::to_string(threads) + " threads");
                const Scanned scanned = scan(path, lenient, threads);
                ASSERT_EQ(scanned.objects.size(), 3u);
                EXPECT_EQ(scanned.objects[0].declared_vertices, 1);
                EXPECT_EQ(scanned.objects[0].declared_faces, 2);
                for (const std::size_t k : {1, 2}) {
                    const SceneObject& o = scanned.objects[k];
                    EXPECT_EQ(o.declared_vertices, c.vertices);
                    EXPECT_EQ(o.declared_faces, c.faces);
                    EXPECT_EQ(o.VertexCount, c.low_vertices);
                    EXPECT_EQ(o.FaceCount, c.low_faces);
                }
                ASSERT_EQ(scanned.entries.size(), 2u);
                EXPECT_EQ(scanned.entries[0].declared_vertices, 1);
                EXPECT_EQ(scanned.entries[0].VertexCount, 1);
                EXPECT_EQ(scanned.entries[0].FaceCount, 2);
                const ObjectEntry& other = scanned.entries[1];
                EXPECT_EQ(other.declared_vertices, c.vertices);
                EXPECT_EQ(other.declared_faces, c.faces);
                EXPECT_EQ(other.VertexCount, c.low_vertices);
                EXPECT_EQ(other.FaceCount, c.low_faces);
            }
        }
    }
}

// Far down the file the scan still hands over the very line and its counts:
// line numbers beyond what 16 bits, signed or not, can hold.
TEST(DeclaredCounts, ObjectsBeyondLines32767And65535AreFoundThere) {
    const std::string mesh = "Tri-mesh, Vertices: 8     Faces: 12\n";
    const std::string text = std::string(32766, '\n') + "Named object: \"Low\"\n" + mesh +
                             std::string(65535 - 32768 - 1, '\n') + "Named object: \"High\"\n" +
                             "Tri-mesh, Vertices: 3 Faces: 1\n" + std::string(70000, '\n') +
                             "Named object: \"High\"\n" + mesh;
    TempDir dir;
    const std::string path = dir.write("far.asc", text);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Scanned scanned = scan(path, false, threads);
        ASSERT_EQ(scanned.objects.size(), 3u);
        const std::uint64_t lines[] = {32768, 65536, 135538};
        const std::int32_t vertices[] = {8, 3, 8};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(scanned.objects[k].line, lines[k]);
            EXPECT_EQ(text.compare(scanned.objects[k].line_offset, 8, "Tri-mesh"), 0);
            EXPECT_EQ(scanned.objects[k].declared_vertices, vertices[k]);
        }
        ASSERT_EQ(scanned.entries.size(), 2u);
        EXPECT_EQ(scanned.entries[0].ObjectLine, 32768);
        EXPECT_EQ(scanned.entries[1].ObjectLine, 65536);
        EXPECT_EQ(scanned.entries[1].VertexCount, 3);
    }
}

}  // namespace
}  // namespace polyfold
