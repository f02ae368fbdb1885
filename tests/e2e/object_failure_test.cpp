// Runs that stop after the object was chosen, because the object cannot be
// converted as it stands in the file: each ends with one error line naming
// the file or the object, status 1, and no mesh file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using support::face_line;
using support::join;
using support::mesh_object;
using support::named_object;
using support::tri_mesh_line;
using support::vertex_line;

// One run that must fail after the object was chosen. The scene is written under the given file
// name and converted with the name T and this answer. The same tail is checked twice: in full at
// the end of standard output, and from its error line on against standard error.
struct FailureCase {
    const char* what;
    const char* file;
    std::string scene;
    std::string tail;   // the transcript's end, from the progress line on
    char answer = 'N';  // to the normals question
};

// A valid right triangle, so a case that uses it fails only for the one thing it changes.
const std::vector<Vec3> kTriangle{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};

// There is no line end here, because the word done follows on the same line when reading succeeds.
// A case that fails while reading adds the line end itself before its error line.
const std::string kReading = "Reading vertices and faces...";
const std::string kRead = kReading + " done\n";

TEST(E2EObjectFailure, StopsWithOneErrorLine) {
    // Designated initializers must follow the order of the fields, and an answer left out stays N.
    // In the 32-bit case the mean of x is -2147483647 / 3, about -715827882, so the first vertex
    // centred would be 2863311529, above the limit of 2147483647.
    const FailureCase cases[] = {
        {.what = "the file ends inside the vertex list",
         .file = "t.asc",
         .scene = join({named_object("T"), tri_mesh_line(3, 1),
                        "Vertex list:", vertex_line(0, {0, 0, 0}), vertex_line(1, {1, 0, 0})}),
         .tail = kReading + "\nERROR: File t.asc ends before the last vertex of object T!\n"},
        {.what = "a face count of 0 names face -1, which never comes",
         .file = "t.asc",
         .scene = join({named_object("T"), tri_mesh_line(3, 0),
                        "Vertex list:", vertex_line(0, kTriangle[0]), vertex_line(1, kTriangle[1]),
                        vertex_line(2, kTriangle[2]), "Face list:", face_line(0, {0, 1, 2})}),
         .tail = kReading + "\nERROR: File t.asc ends before the last face of object T!\n"},
        {.what = "no vertex line holds all three pairs",
         .file = "t.asc",
         .scene = join({named_object("T"), tri_mesh_line(1, 1),
                        "Vertex list:", "Vertex 0: X: 1 Y: 2", face_line(0, {0, 0, 0})}),
         .tail = kRead + "ERROR: Object T has no vertices!\n"},
        {.what = "a face names a vertex beyond the list",
         .file = "t.asc",
         .scene = join(mesh_object("T", kTriangle, {{0, 1, 2}, {2, 1, 3}})),
         .tail = kRead + "ERROR: Face 1 of object T names vertex 3, which does not exist!\n"},
        // The faces are checked before any normal is made from them.
        {.what = "a face names a vertex beyond the list, normals asked for",
         .file = "t.asc",
         .scene = join(mesh_object("T", kTriangle, {{0, 1, 2}, {2, 1, 3}})),
         .tail = kRead + "ERROR: Face 1 of object T names vertex 3, which does not exist!\n",
         .answer = 'Y'},
        {.what = "centred coordinates beyond 32 bits",
         .file = "t.asc",
         .scene = join(mesh_object(
             "T", {{2147483647, 0, 0}, {-2147483647, 0, 0}, {-2147483647, 0, 0}}, {{0, 1, 2}})),
         .tail = kRead + "ERROR: Object T is too large: its centred coordinates exceed 32 bits!\n"},
        {.what = "the mesh file would replace the scene file",
         .file = "t.qmx",
         .scene = join(mesh_object("T", kTriangle, {{0, 1, 2}})),
         .tail = kRead + "Creating file t.qmx...\n"
                         "ERROR: File t.qmx is the input file itself; it is left as it is!\n"},
    };
    // A folder for each case keeps a mesh file made by one from being found by the next.
    for (const FailureCase& c : cases) {
        TempDir dir;
        dir.write(c.file, c.scene);
        const ProcessResult r = run_polyfold({c.file}, dir.path(), std::string("T\n") + c.answer);
        ASSERT_FALSE(r.timed_out) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        // From the last ERROR to the end is the error line alone, so this also shows that progress
        // lines stay out of standard error. Each tail must hold that word, or substr would throw.
        EXPECT_EQ(r.err, c.tail.substr(c.tail.rfind("ERROR"))) << c.what;  // the copy
        const std::string expected_end =
            std::string("Create normals? (Y/N) ") + c.answer + "\n\n" + c.tail;
        EXPECT_TRUE(r.out.ends_with(expected_end)) << c.what << "\n" << r.out;
        // Here the scene and the mesh file share one name, so the file must exist with its old
        // bytes instead of being absent.
        if (std::string(c.file) == "t.qmx") {
            EXPECT_EQ(dir.read("t.qmx"), c.scene) << c.what;  // the scene is untouched
        } else {
            EXPECT_FALSE(dir.exists("t.qmx")) << c.what;
        }
    }
}

}  // namespace
}  // namespace polyfold::e2e
