/*
 * Writes small scene files into a temporary directory, reads one named object from them and
 * compares vertices, faces and result with what the text must give. ReadScene runs the whole path:
 * it scans the file into a directory, then has the chosen object's lists read into its entry. The
 * checks on line syntax and list ends are rows of MeshCase, which expect_reads turns into files;
 * the later tests write their own files, where several objects, line numbers or a missing file
 * matter. An object's declared counts steer the reading, because they name the marker lines that
 * end its lists.
 */
#include "asc/mesh_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "tests/support/mesh_fixture.h"
#include "tests/support/pipeline.h"
#include "tests/support/scene_text.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::face_corners;
using support::join;
using support::positions;
using support::TempDir;
using support::tri_mesh_line;

// Counts the entries of /proc/self/fd, one for each open descriptor of this process on Linux. The
// iterator's own descriptor is among them, so the number only serves for comparison with another
// call.
int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

// A scene read as the driver reads it: scan, counts, then the chosen object.
struct ReadScene {
    ObjectDirectory dir;
    MeshReadResult result = MeshReadResult::complete;
    int redraws = 0;

    ReadScene(const std::string& path, const std::string& name, std::int16_t scale = 1) {
        // Set before the scan, so that redraws counts the entries the scan adds as well as the
        // records read afterwards. The callback keeps this object's address, so a ReadScene must
        // stay where it was built and not be copied.
        dir.on_change = [this] { ++redraws; };
        // A failed scan is recorded without stopping, since a fatal ASSERT cannot be used in a
        // constructor; expect_reads therefore checks dir.first before it follows the pointer.
        EXPECT_EQ(support::scan_scene(path, dir), support::SceneScan::scanned);
        ConversionSettings settings;
        settings.input_path = path;
        settings.scale = scale;
        // Taken after the scan, so that the comparison covers the mesh reader alone.
        const int before = open_descriptors();
        result = support::read_named_mesh(name, dir, settings);
        EXPECT_EQ(open_descriptors(), before) << "the mesh reader closes the file";
    }
    // Runs on the early return of a failed ASSERT too. Entries and records reached through dir are
    // released here, so no reference to them may outlive the scene.
    ~ReadScene() { release_all(dir); }
};

// One scene and what reading it must give. The tables fill it with designated initialisers, which
// C++ accepts only in declaration order, so moving a field can break them.
struct MeshCase {
    std::string label;
    std::vector<std::string> body;  // the lines behind the Tri-mesh line
    // The counts written on the Tri-mesh line. They need not match the number of lines in body: a
    // count of 8 makes "Vertex 7:" the marker that ends the vertices, however many lines come
    // before it.
    int vertex_count;
    int face_count;
    std::int16_t scale = 1;
    std::vector<Vec3> vertices{};  // read, in list order
    std::vector<Vec3> faces{};     // read, in list order
    MeshReadResult result = MeshReadResult::complete;
    std::string line_end = "\r\n";
    // Added as it stands, without line ends, so that a case can put a Ctrl-Z and more text behind
    // the last line.
    std::string tail{};  // raw bytes behind the body
};

// One vertex line between a one-vertex, one-face object's lists.
MeshCase vertex_case(std::string label, std::string line, std::int16_t scale,
                     std::vector<Vec3> expected) {
    // With counts of 1 the markers are "Vertex 0:" and "Face 0:". Both marker lines here lack
    // coordinates or indices and add no record, so the list read is the work of the tested line
    // alone, and an empty expectation means that it was no vertex line. The tested line must not
    // hold "Vertex 0:" itself, or the vertices would end there.
    return {
        .label = std::move(label),
        .body = {"Vertex list:", std::move(line), "Vertex 0: (end)", "Face list:", "Face 0: (end)"},
        .vertex_count = 1,
        .face_count = 1,
        .scale = scale,
        .vertices = std::move(expected)};
}

// One face line behind a one-vertex list.
MeshCase face_case(std::string label, std::string line, std::vector<Vec3> expected,
                   std::int16_t scale = 1) {
    // The vertex line is its own marker and still adds its vertex. The expected vertex is divided
    // by scale and the faces are not: at scale 2 the vertex becomes 1, 2, 3 while the indices 10,
    // 11, 12 stay, which shows that the scale was in force.
    return {.label = std::move(label),
            .body = {"Vertex list:", "Vertex 0: X: 2 Y: 4 Z: 6", "Face list:", std::move(line),
                     "Face 0: (end)"},
            .vertex_count = 1,
            .face_count = 1,
            .scale = scale,
            .vertices = {{2 / scale, 4 / scale, 6 / scale}},
            .faces = std::move(expected)};
}

// Holds a negative, a fractional and a round value. Fractions are dropped toward zero, and so are
// the remainders of the division: at scale 3, -12.75 gives -4, 4.5 gives 1 and 100.0 gives 33.
const std::string kExample = "Vertex 3: X: -12.75 Y: 4.5 Z: 100.0";

// Reads each case's scene, an object "T" with the case's counts and body,
// and compares the lists read.
void expect_reads(const std::vector<MeshCase>& cases) {
    TempDir dir;
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one file name, so a scene must be read completely before the next row
        // writes its own.
        const std::string path = dir.write(
            "scene.asc",
            join({"Named object: \"T\"", tri_mesh_line(c.vertex_count, c.face_count)}, c.line_end) +
                join(c.body, c.line_end) + c.tail);
        ReadScene scene(path, "T", c.scale);
        EXPECT_EQ(scene.result, c.result);
        // Guards the two dereferences below. A failure returns from this function, so the
        // remaining rows are not run.
        ASSERT_NE(scene.dir.first, nullptr);
        EXPECT_EQ(positions(*scene.dir.first), c.vertices);
        EXPECT_EQ(face_corners(*scene.dir.first), c.faces);
    }
}

// Long enough to push what follows beyond character 255: "X: 1 Y: 2" has 9 characters, so a "Z:"
// behind these blanks starts at index 259. With 242 blanks instead, "Z: 3" fills indexes 251 to
// 254 and is just kept.
const std::string kBlanks250(250, ' ');

// A line counts as a vertex line when X:, Y: and Z: all occur in its first 255 characters, in
// upper case and in any order. The values are then searched from left to right, each behind the
// one before, and a pair not found there gives 0. "Y: 2 X: 1 Z: 3" thus passes as a vertex line
// but reads as 1, 0, 3, because its Y: stands in front of the x value.
TEST(MeshReader, ReadsVertexLines) {
    // A value is an optional "-" directly followed by digits, with blanks or tabs allowed in
    // front. Whatever else stands there gives 0, such as a plus sign or a blank behind the minus,
    // and reading stops at the first character that is no digit, so "1.5e+002" is 1. Digits above
    // 2147483647 also give 0 instead of wrapping around.
    expect_reads({
        vertex_case("the worked example, scale 1", kExample, 1, {{-12, 4, 100}}),
        vertex_case("scale 2", kExample, 2, {{-6, 2, 50}}),
        vertex_case("scale 3", kExample, 3, {{-4, 1, 33}}),
        vertex_case("scale -1", kExample, -1, {{12, -4, -100}}),
        vertex_case("-0.5 gives 0", "Vertex 9: X: -0.5 Y: 0.9 Z: -0.999", 1, {{0, 0, 0}}),
        vertex_case("an exponent is ignored", "Vertex 9: X: 1.5e+002 Y: 2.5E+001 Z: -1.0e-003", 1,
                    {{1, 2, -1}}),
        vertex_case("a plus sign gives 0", "Vertex 9: X: +5.0 Y: 5.0 Z: -5.0", 1, {{0, 5, -5}}),
        vertex_case("no blank after the colon", "Vertex 9: X:-12.5 Y:4.5 Z:100.0", 1,
                    {{-12, 4, 100}}),
        vertex_case("zero written with decimals", "Vertex 9: X:0.000000 Y:-0.000001 Z:7.9", 1,
                    {{0, 0, 7}}),
        vertex_case("two blanks keep the value", "Vertex 9: X:  -12.75 Y:  4.5 Z:  100.0", 1,
                    {{-12, 4, 100}}),
        vertex_case("tabs behind the colons", "Vertex 9:\tX:\t-12.75\tY:\t4.5\tZ: \t100.0", 1,
                    {{-12, 4, 100}}),
        vertex_case("a blank between sign and digits", "Vertex 9: X: - 5 Y: --5 Z: -", 1,
                    {{0, 0, 0}}),
        vertex_case("values beyond 32 bits read as 0",
                    "Vertex 9: X: 2147483648 Y: 2147483647.9 Z: -2147483647", 1,
                    {{0, 2147483647, -2147483647}}),
        vertex_case("scale -1 on the widest values", "Vertex 9: X: 2147483647 Y: -2147483647 Z: 0",
                    -1, {{-2147483647, 2147483647, 0}}),
        vertex_case("lower-case pairs are no vertex line", "Vertex 9: x: 1 y: 2 z: 3", 1, {}),
        vertex_case("a missing pair is no vertex line", "Vertex 9: X: 1 Y: 2", 1, {}),
        vertex_case("a missing Y: is no vertex line", "Vertex 9: X: 1 Z: 3", 1, {}),
        vertex_case("Y: is searched behind the x value", "Vertex 9: Y: 9 X: 5 Y: 6 Z: 7", 1,
                    {{5, 6, 7}}),
        vertex_case("no Y: behind the x value gives 0", "Vertex 9: Y: 2 X: 1 Z: 3", 1, {{1, 0, 3}}),
        vertex_case("pairs in reverse order", "Vertex 9: Z: 3 Y: 2 X: 1", 1, {{1, 0, 0}}),
        vertex_case("pairs without blanks between them", "X:1Y:-2Z:3", 1, {{1, -2, 3}}),
        vertex_case("a Z: that ends at character 255 is read",
                    "X: 1 Y: 2" + std::string(242, ' ') + "Z: 3", 1, {{1, 2, 3}}),
        vertex_case("a Z: behind character 255 is cut away", "X: 1 Y: 2" + kBlanks250 + "Z: 3", 1,
                    {}),
    });
}

// The edge pairs contain the index pairs: "AB:" ends in "B:", "BC:" in "C:" and "CA:" in "A:".
// They do no harm because each index comes from the first match behind the previous one, and the
// real pairs stand in front. The same order makes "C:3 B:2 A:1" read as 1, 0, 0.
TEST(MeshReader, ReadsFaceLines) {
    // Unlike a coordinate, an index takes no sign: "A:-1" has no digit directly behind the colon
    // and reads as 0, not as -1 or 1.
    expect_reads(
        {face_case("AB:, BC: and CA: are never used", "Face 5: A:10 B:11 C:12 AB:1 BC:1 CA:1",
                   {{10, 11, 12}}),
         face_case("the line ends right behind the third index", "Face 5: A:10 B:11 C:12",
                   {{10, 11, 12}}),
         face_case("a 3D Studio face line", "Face 5:    A:2 B:3 C:1 AB:1 BC:1 CA:1", {{2, 3, 1}}),
         face_case("a face line with a tab and smoothing",
                   "Face 4: A:0 B:1 C:3\t AB:1 BC:1 CA:1 Smoothing: 1", {{0, 1, 3}}),
         face_case("blanks behind the colons", "Face 5: A: 1 B:\t2 C:  3", {{1, 2, 3}}),
         face_case("no sign on an index", "Face 5: A:-1 B:2 C:3", {{0, 2, 3}}),
         face_case("no division of an index", "Face 5: A:10 B:11 C:12", {{10, 11, 12}}, 2),
         face_case("no B: behind a", "Face 5: C:3 B:2 A:1", {{1, 0, 0}}),
         face_case("lower-case pairs are no face line", "Face 5: a:1 b:2 c:3", {}),
         face_case("a missing B: is no face line", "Face 5: A:1 C:3", {})});
}

// Where each list begins and ends: the marker lines of the declared counts,
// the end of the file and the line ends.
TEST(MeshReader, ListsEndAtTheirMarkers) {
    // A marker is the word, the count less one and a colon, matched with its case anywhere in the
    // part of the line that is kept. A count of 12 looks for "Face 11:", a count of 0 for "Face
    // -1:", and the colon and the blank keep "Vertex 11:" from passing as "Vertex 1:". The marker
    // line is first read like any other, then ends its list, and the faces start on the next line.
    // If the file ends before a marker, the records read so far stay in the list and the result
    // tells which list was cut short.
    expect_reads({
        {.label = "the line after the Tri-mesh line is never examined",
         .body = {"Vertex 0: X: 9 Y: 9 Z: 9", "Vertex 0: X: 1 Y: 2 Z: 3", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 1,
         .face_count = 1,
         .vertices = {{1, 2, 3}},
         .faces = {{0, 0, 0}}},
        {.label = "the marker line adds its vertex first",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 1: X: 2 Y: 2 Z: 2",
                  "Face 0: A:0 B:1 C:1"},
         .vertex_count = 2,
         .face_count = 1,
         .vertices = {{1, 1, 1}, {2, 2, 2}},
         .faces = {{0, 1, 1}}},
        {.label = "vertex lines before the marker are all read, none behind it",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 5: X: 5 Y: 5 Z: 5",
                  "Vertex 1: X: 2 Y: 2 Z: 2", "Vertex 2: X: 3 Y: 3 Z: 3",
                  "Face list:", "Face 0: A:0 B:1 C:2"},
         .vertex_count = 2,
         .face_count = 1,
         .vertices = {{1, 1, 1}, {5, 5, 5}, {2, 2, 2}},
         .faces = {{0, 1, 2}}},
        {.label = "the vertex marker on a non-vertex line ends the vertex part",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 7: (no coordinates)",
                  "Vertex 1: X: 2 Y: 2 Z: 2", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 8,
         .face_count = 1,
         .vertices = {{1, 1, 1}},
         .faces = {{0, 0, 0}}},
        {.label = "the face marker on a non-face line ends the face part",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Face list:", "Face 0: A:0 B:0 C:0",
                  "Face 11: (no indices)", "Face 1: A:1 B:1 C:1"},
         .vertex_count = 1,
         .face_count = 12,
         .vertices = {{1, 1, 1}},
         .faces = {{0, 0, 0}}},
        {.label = "markers keep their case",
         .body = {"Vertex list:", "vertex 0: X: 1 Y: 1 Z: 1", "Vertex 0: X: 2 Y: 2 Z: 2",
                  "face 0: A:1 B:1 C:1", "Face 0: A:2 B:2 C:2"},
         .vertex_count = 1,
         .face_count = 1,
         .vertices = {{1, 1, 1}, {2, 2, 2}},
         .faces = {{1, 1, 1}, {2, 2, 2}}},
        {.label = "the face part begins behind the vertex marker line",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 2 Z: 3 A:4 B:5 C:6 Face 0:",
                  "Face 0: A:0 B:0 C:0"},
         .vertex_count = 1,
         .face_count = 1,
         .vertices = {{1, 2, 3}},
         .faces = {{0, 0, 0}}},
        {.label = "a marker inside a longer number does not count",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 11: X: 2 Y: 2 Z: 2",
                  "Vertex 1: X: 3 Y: 3 Z: 3", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 2,
         .face_count = 1,
         .vertices = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
         .faces = {{0, 0, 0}}},
        {.label = "a vertex line cut at 255 characters is one line",
         .body = {"Vertex list:",
                  "Vertex 0: X: 1 Y: 2" + kBlanks250 + "Z: 3 X: 7 Y: 7 Z: 7 Vertex 1:",
                  "Vertex 1: X: 4 Y: 5 Z: 6", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 2,
         .face_count = 1,
         .vertices = {{4, 5, 6}},
         .faces = {{0, 0, 0}}},
        {.label = "counts of 0 name vertex and face -1",
         .body = {"", "Vertex -1: X: 1 Y: 1 Z: 1", "Face -1: A:0 B:0 C:0", "Face 1: A:1 B:1 C:1"},
         .vertex_count = 0,
         .face_count = 0,
         .vertices = {{1, 1, 1}},
         .faces = {{0, 0, 0}}},
        {.label = "a count of 0 without a -1 marker runs to the end of the file",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 2 Z: 3", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 0,
         .face_count = 1,
         .vertices = {{1, 2, 3}},
         .result = MeshReadResult::vertices_cut_short},
        {.label = "a file cut within the faces",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 2 Z: 3", "Face list:", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 1,
         .face_count = 3,
         .vertices = {{1, 2, 3}},
         .faces = {{0, 0, 0}},
         .result = MeshReadResult::faces_cut_short},
        {.label = "a file that ends at the Tri-mesh line",
         .body = {},
         .vertex_count = 1,
         .face_count = 1,
         .result = MeshReadResult::vertices_cut_short},
        {.label = "Ctrl-Z ends the vertices",
         .body = {"Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1"},
         .vertex_count = 2,
         .face_count = 1,
         .vertices = {{1, 1, 1}},
         .result = MeshReadResult::vertices_cut_short,
         .tail = "\x1A"
                 "Vertex 1: X: 2 Y: 2 Z: 2\r\nFace 0: A:0 B:0 C:0\r\n"},
        {.label = "LF-only line ends",
         .body = {"Vertex list:", "Vertex 0: X:-1.000000 Y:2.5 Z:3",
                  "Face list:", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 1,
         .face_count = 1,
         .vertices = {{-1, 2, 3}},
         .faces = {{0, 0, 0}},
         .line_end = "\n"},
        {.label = "CR-only line ends",
         .body = {"Vertex list:", "Vertex 0: X:-1.000000 Y:2.5 Z:3",
                  "Face list:", "Face 0: A:0 B:0 C:0"},
         .vertex_count = 1,
         .face_count = 1,
         .vertices = {{-1, 2, 3}},
         .faces = {{0, 0, 0}},
         .line_end = "\r"},
    });
}

// Two objects of matching counts: each reads its own lines, nothing of the
// other; every record redraws the gauge once.
TEST(MeshReader, ReadsOnlyTheChosenObject) {
    // A ends at "Vertex 1:" and "Face 0:", B at "Vertex 0:" and "Face 1:". A's own lines hold B's
    // vertex marker too, so B comes out right only if its reading starts behind its own Tri-mesh
    // line.
    TempDir dir;
    const std::string path = dir.write(
        "two.asc",
        join({"Ambient light color: Red=0.3", "", "Named object: \"A\"", tri_mesh_line(2, 1),
              "Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 1: X: 2 Y: 2 Z: 2",
              "Face list:", "Face 0: A:0 B:1 C:1", "", "Named object: \"B\"", tri_mesh_line(1, 2),
              "Vertex list:", "Vertex 0: X: 7 Y: 8 Z: 9", "Face list:", "Face 0: A:0 B:0 C:0",
              "Face 1: A:0 B:0 C:0", "Page 1"}));
    {
        ReadScene scene(path, "A");
        EXPECT_EQ(scene.result, MeshReadResult::complete);
        EXPECT_EQ(positions(*scene.dir.first), (std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}}));
        EXPECT_EQ(face_corners(*scene.dir.first), (std::vector<Vec3>{{0, 1, 1}}));
        // The scan enters both objects, but records are read for the chosen one alone.
        EXPECT_EQ(scene.dir.last->first_vertex, nullptr);
        EXPECT_EQ(scene.redraws, 2 + 3);  // two entries, three records
    }
    {
        // A second scan into a new directory, so nothing read for A can be left in it.
        ReadScene scene(path, "B");
        EXPECT_EQ(positions(*scene.dir.last), (std::vector<Vec3>{{7, 8, 9}}));
        EXPECT_EQ(face_corners(*scene.dir.last), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 0}}));
        EXPECT_EQ(scene.dir.first->first_vertex, nullptr);
    }
}

// An object without its marker line reads on into the next object until a
// line with the marker turns up.
TEST(MeshReader, AMissingMarkerReadsIntoTheNextObject) {
    // A declares 3 vertices but has lines for only two, so its marker "Vertex 2:" first turns up
    // in B. The lines between, B's name and Tri-mesh line among them, hold no coordinates and add
    // nothing.
    TempDir dir;
    const std::string path = dir.write(
        "short.asc", join({"Named object: \"A\"", tri_mesh_line(3, 1),
                           "Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Vertex 1: X: 2 Y: 2 Z: 2",
                           "Face list:", "Named object: \"B\"", tri_mesh_line(3, 1),
                           "Vertex list:", "Vertex 0: X: 7 Y: 7 Z: 7", "Vertex 1: X: 8 Y: 8 Z: 8",
                           "Vertex 2: X: 9 Y: 9 Z: 9", "Face list:", "Face 0: A:0 B:1 C:2"}));
    ReadScene scene(path, "A");
    // Complete means that both markers were met, not that the lists have the declared lengths:
    // five vertices are read here against a count of 3.
    EXPECT_EQ(scene.result, MeshReadResult::complete);
    EXPECT_EQ(positions(*scene.dir.first),
              (std::vector<Vec3>{{1, 1, 1}, {2, 2, 2}, {7, 7, 7}, {8, 8, 8}, {9, 9, 9}}));
    EXPECT_EQ(face_corners(*scene.dir.first), (std::vector<Vec3>{{0, 1, 2}}));
}

// Of several entries with the chosen name the first is converted, steered by
// its own line and counts.
TEST(MeshReader, TheFirstOfSeveralEntriesIsReadWithItsOwnCounts) {
    // The counts differ so that a mix-up would show. With the second Box's count of 2, reading
    // from the first Box would go on to "Vertex 1:" in the third object and collect four vertices,
    // 1, 5, 2 and 3, instead of one.
    TempDir dir;
    const std::string path = dir.write(
        "dup.asc",
        join({"Named object: \"Box\"", tri_mesh_line(1, 1),
              "Vertex list:", "Vertex 0: X: 1 Y: 1 Z: 1", "Face list:", "Face 0: A:0 B:0 C:0",
              "Named object: \"Ball\"", tri_mesh_line(1, 1), "", "Vertex 0: X: 5 Y: 5 Z: 5",
              "Face 0: A:0 B:0 C:0", "Named object: \"Box\"", tri_mesh_line(2, 2), "",
              "Vertex 0: X: 2 Y: 2 Z: 2", "Vertex 1: X: 3 Y: 3 Z: 3", "Face 0: A:0 B:1 C:1",
              "Face 1: A:1 B:0 C:0"}));
    ReadScene scene(path, "Box");
    EXPECT_EQ(scene.result, MeshReadResult::complete);
    const ObjectEntry& first = *scene.dir.first;
    // Makes sure that the scan kept the second Box as an entry of its own; otherwise the check for
    // its empty list would prove nothing.
    ASSERT_EQ(scene.dir.last->Name, "Box");
    EXPECT_EQ(positions(first), (std::vector<Vec3>{{1, 1, 1}}));
    EXPECT_EQ(face_corners(first), (std::vector<Vec3>{{0, 0, 0}}));
    EXPECT_EQ(scene.dir.last->first_vertex, nullptr);
}

TEST(MeshReader, FindsAnObjectBeyondLine65535) {
    TempDir dir;
    const std::string path = dir.write(
        "far.asc", std::string(70000, '\n') +
                       join({"Named object: \"Far\"", tri_mesh_line(1, 1),
                             "Vertex list:", "Vertex 0: X: 4 Y: 5 Z: 6", "Face 0: A:0 B:0 C:0"},
                            "\n"));
    ReadScene scene(path, "Far");
    ASSERT_NE(scene.dir.first, nullptr);
    // Lines count from 1 and ObjectLine is that of the Tri-mesh line: 70000 empty lines, the name
    // on 70001, the counts on 70002. Kept in 16 bits it would be 4466, and the reading would start
    // among the empty lines.
    EXPECT_EQ(scene.dir.first->ObjectLine, 70002);
    EXPECT_EQ(positions(*scene.dir.first), (std::vector<Vec3>{{4, 5, 6}}));
}

TEST(MeshReader, AFileThatIsGoneIsARuntimeError) {
    TempDir dir;
    ObjectDirectory directory;
    // Entered by hand, because there is no file to scan; the name must match the one asked for
    // below, so that the reader gets as far as opening the file.
    append_entry(directory, "Box01", 2, 0);
    ConversionSettings settings;
    settings.input_path = dir.path() + "/gone.asc";
    try {
        support::read_named_mesh("Box01", directory, settings);
        FAIL() << "reading a missing file must fail";
    } catch (const RuntimeError& e) {
        // The error carries the system's error number, here the one for a file that does not
        // exist.
        EXPECT_EQ(e.status, ENOENT);
    }
    release_all(directory);
}

}  // namespace
}  // namespace polyfold
