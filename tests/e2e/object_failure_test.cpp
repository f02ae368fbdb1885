// Runs that stop after the object was chosen, because the object cannot be
// converted as it stands in the file: each ends with one error line naming
// the file or the object, status 1, and no mesh file.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

struct FailureCase {
    const char* what;
    const char* file;
    std::string scene;
    std::string tail;  // the transcript's end, from the progress line on
};

std::string header(const std::string& counts) {
    return "Named object: \"T\"\r\nTri-mesh, " + counts + "\r\nVertex list:\r\n";
}

const std::string kTriangle =
    "Vertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 10 Y: 0 Z: 0\r\nVertex 2: X: 0 Y: 10 Z: 0\r\n"
    "Face list:\r\n";

const std::string kReading = "Reading vertices and faces...";
const std::string kRead = kReading + " done\n";

TEST(E2EObjectFailure, EndsWithOneErrorLineAndNoFile) {
    const FailureCase cases[] = {
        {"the file ends inside the vertex list", "t.asc",
         header("Vertices: 3 Faces: 1") +
             "Vertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 1 Y: 0 Z: 0\r\n",
         kReading + "\nERROR: File t.asc ends before the last vertex of object T!\n"},
        {"a face count of 0 names face -1, which never comes", "t.asc",
         header("Vertices: 3 Faces: 0") + kTriangle + "Face 0: A:0 B:1 C:2\r\n",
         kReading + "\nERROR: File t.asc ends before the last face of object T!\n"},
        {"no vertex line holds all three pairs", "t.asc",
         header("Vertices: 1 Faces: 1") + "Vertex 0: X: 1 Y: 2\r\nFace 0: A:0 B:0 C:0\r\n",
         kRead + "ERROR: Object T has no vertices!\n"},
        {"a face names a vertex beyond the list", "t.asc",
         header("Vertices: 3 Faces: 2") + kTriangle +
             "Face 0: A:0 B:1 C:2\r\nFace 1: A:2 B:1 C:3\r\n",
         kRead + "ERROR: Face 1 of object T names vertex 3, which does not exist!\n"},
        {"centred coordinates beyond 32 bits", "t.asc",
         header("Vertices: 3 Faces: 1") +
             "Vertex 0: X: 2147483647 Y: 0 Z: 0\r\nVertex 1: X: -2147483647 Y: 0 Z: 0\r\n"
             "Vertex 2: X: -2147483647 Y: 0 Z: 0\r\nFace list:\r\nFace 0: A:0 B:1 C:2\r\n",
         kRead + "ERROR: Object T is too large: its centred coordinates exceed 32 bits!\n"},
        {"the mesh file would replace the scene file", "t.qmx",
         header("Vertices: 3 Faces: 1") + kTriangle + "Face 0: A:0 B:1 C:2\r\n",
         kRead + "Creating file t.qmx...\n"
                 "ERROR: File t.qmx is the input file itself; it is left as it is!\n"},
    };
    for (const FailureCase& c : cases) {
        ScratchDir dir;
        dir.write(c.file, c.scene);
        const ProcessResult r = run_polyfold({c.file}, dir.path(), "T\nN");
        ASSERT_FALSE(r.timed_out) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, c.tail.substr(c.tail.rfind("ERROR"))) << c.what;  // the copy
        const std::string expected_end = "Create normals? (Y/N) N\n\n" + c.tail;
        EXPECT_TRUE(r.out.ends_with(expected_end)) << c.what << "\n" << r.out;
        if (std::string(c.file) == "t.qmx") {
            EXPECT_EQ(dir.read("t.qmx"), c.scene) << c.what;  // the scene is untouched
        } else {
            EXPECT_FALSE(dir.exists("t.qmx")) << c.what;
        }
    }
}

}  // namespace
}  // namespace polyfold::e2e
