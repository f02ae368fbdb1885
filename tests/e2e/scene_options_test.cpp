// The options that real scenes call for, through pipes: the numbers by
// name, --line, --no-centre, and the warning of an object whose faces
// mostly lose their area at whole units. The transcript, standard error,
// the exit status and the mesh files written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qmx/reader.h"
#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using support::join;
using support::mesh_object;

// A line as the transcript shows it: cut into rows of 80 columns.
std::string screen_lines(const std::string& line) {
    std::string out;
    for (std::size_t at = 0; at < line.size(); at += 80) {
        out += line.substr(at, 80) + "\n";
    }
    // A line of exactly 80 columns wraps, and its line end adds an empty row.
    if (!line.empty() && line.size() % 80 == 0) {
        out += "\n";
    }
    return out;
}

const std::string kRead = "Reading vertices and faces... done\n";
const std::string kNormalsDone = "Calculating normals...        done\n";

// The positions of the mesh file `file` of `dir`, as the .qmx reader reads them.
std::vector<qmx::Triple> mesh_positions(const TempDir& dir, const std::string& file) {
    const qmx::ReadResult r = qmx::read_qmx_file(dir.file(file));
    EXPECT_TRUE(r.consistent()) << file;
    return r.mesh.positions;
}

// ---------------------------------------------------------------------------
// Faces without area.

// A vertex line as the car scenes write them: no blank behind the colons.
std::string car_vertex(int number, const std::string& x, const std::string& y,
                       const std::string& z) {
    return "Vertex " + std::to_string(number) + ":  X:" + x + "     Y:" + y + "     Z:" + z;
}

// An object of ten faces in units of a hundredth: one large triangle, which
// has an area in whole units, and nine of edges 0.03, which have none until
// the coordinates are multiplied by 100 (at 10 their corners still fall on
// one point). `far` moves the small ones 30 million units away, beyond 2^31
// hundredths.
std::vector<std::string> car_object(const std::string& name, bool far = false) {
    std::vector<std::string> lines{support::named_object(name), support::tri_mesh_line(30, 10),
                                   "Vertex list:"};
    lines.push_back(car_vertex(0, "0.000000", "0.000000", "-0.500000"));
    lines.push_back(car_vertex(1, "5.500000", "0.000000", "-0.500000"));
    lines.push_back(car_vertex(2, "0.000000", "-5.500000", "-0.500000"));
    for (int k = 0; k < 9; ++k) {
        const std::string whole = (far ? "3000000" : "") + std::to_string(1 + k);
        const std::string x = whole + ".21";
        const std::string x3 = whole + ".24";
        lines.push_back(car_vertex(3 + 3 * k, x, "-0.210000", "0.750000"));
        lines.push_back(car_vertex(4 + 3 * k, x3, "-0.210000", "0.750000"));
        lines.push_back(car_vertex(5 + 3 * k, x, "-0.240000", "0.750000"));
    }
    lines.emplace_back("Face list:");
    lines.push_back("Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1");
    for (int k = 0; k < 9; ++k) {
        lines.push_back("Face " + std::to_string(1 + k) + ":    A:" + std::to_string(3 + 3 * k) +
                        " B:" + std::to_string(4 + 3 * k) + " C:" + std::to_string(5 + 3 * k) +
                        " AB:1 BC:1 CA:1");
    }
    return lines;
}

const std::string kCarWarning =
    "Warning: 9 of 10 faces of car have no area in whole units; --multiply 100 keeps them";

// A face whose corners lie on one line in the text itself.
const std::vector<std::string> kFlatObject =
    mesh_object("flat", {{0, 0, 0}, {10, 1, 0}, {20, 2, 0}}, {{0, 1, 2}});
const std::string kFlatWarning =
    "Warning: 1 of 1 face of flat has no area in whole units; no --multiply keeps it";

struct WarningCase {
    const char* label;
    std::vector<std::string> scene;
    std::vector<std::string> args;
    std::string input{};
    std::string tail;     // the transcript's end, from the reading's line on
    std::string err{};    // standard error: the warning's copy, whole
    std::string written;  // the mesh file
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<WarningCase> warning_cases() {
    const std::string creating = "Creating file car.qmx...      done\n";
    const std::string released = "Deallocating memory...        done\n";
    return {
        {.label = "AfterTheNormals",
         .scene = car_object("car"),
         .args = {"--object", "car", "--normals", "car.asc"},
         .tail = kRead + kNormalsDone + screen_lines(kCarWarning) + creating + released,
         .err = kCarWarning + "\n",
         .written = "car.qmx"},
        {.label = "AfterTheReadingWithoutNormals",
         .scene = car_object("car"),
         .args = {"--object", "car", "--no-normals", "car.asc"},
         .tail = kRead + screen_lines(kCarWarning) + creating + released,
         .err = kCarWarning + "\n",
         .written = "car.qmx"},
        // The dialogue's transcript gets the line too, as its only change.
        {.label = "InTheDialogue",
         .scene = car_object("car"),
         .args = {"car.asc"},
         .input = "car\ny",
         .tail = kRead + kNormalsDone + screen_lines(kCarWarning) + creating + released,
         .err = kCarWarning + "\n",
         .written = "car.qmx"},
        // The multiplier named is the one to give: 10 times the run's 10.
        {.label = "FromTheRunsOwnMultiplier",
         .scene = car_object("car"),
         .args = {"--multiply", "10", "--object", "car", "--no-normals", "car.asc"},
         .tail = kRead + screen_lines(kCarWarning) + creating + released,
         .err = kCarWarning + "\n",
         .written = "car.qmx"},
        {.label = "NoneWithTheMultiplierThatKeepsThem",
         .scene = car_object("car"),
         .args = {"--multiply", "100", "--object", "car", "--normals", "car.asc"},
         .tail = kRead + kNormalsDone + creating + released,
         .written = "car.qmx"},
        // Beyond 32 bits at 100: no multiplier can keep them.
        {.label = "NoMultiplierWithinThirtyTwoBits",
         .scene = car_object("car", true),
         .args = {"--object", "car", "--no-normals", "car.asc"},
         .tail = kRead +
                 screen_lines("Warning: 9 of 10 faces of car have no area in whole units; "
                              "no --multiply keeps them") +
                 creating + released,
         .err = "Warning: 9 of 10 faces of car have no area in whole units; no --multiply keeps "
                "them\n",
         .written = "car.qmx"},
        {.label = "NoMultiplierForAFaceOnOneLine",
         .scene = kFlatObject,
         .args = {"--object", "flat", "--normals", "-o", "car.qmx", "car.asc"},
         .tail = kRead + kNormalsDone + screen_lines(kFlatWarning) + creating + released,
         .err = kFlatWarning + "\n",
         .written = "car.qmx"},
    };
}

class FacesWithoutArea : public ::testing::TestWithParam<WarningCase> {};

TEST_P(FacesWithoutArea, OneWarningLineAndTheMeshAsAsked) {
    const WarningCase& c = GetParam();
    TempDir dir;
    dir.write("car.asc", join(c.scene));
    const ProcessResult r = run_polyfold(c.args, dir.path(), c.input);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(r.out.ends_with("\n\n" + c.tail)) << r.out;
    EXPECT_TRUE(dir.exists(c.written));
}

INSTANTIATE_TEST_SUITE_P(E2E, FacesWithoutArea, ::testing::ValuesIn(warning_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The warning's multiplier keeps the faces: the mesh it makes has none
// without area, while the one made without it has the nine.
TEST(E2EFacesWithoutArea, TheNamedMultiplierKeepsTheFaces) {
    TempDir dir;
    dir.write("car.asc", join(car_object("car")));
    for (const char* multiply : {"1", "100"}) {
        const ProcessResult r = run_polyfold(
            {"--multiply", multiply, "--object", "car", "--normals", "-o", "car.qmx", "car.asc"},
            dir.path(), "");
        ASSERT_EQ(r.status, 0) << r.err;
        const qmx::ReadResult mesh = qmx::read_qmx_file(dir.file("car.qmx"));
        int zero_normals = 0;
        for (const qmx::Triple& n : mesh.mesh.face_normals) {
            zero_normals += n == qmx::Triple{} ? 1 : 0;
        }
        EXPECT_EQ(zero_normals, std::string(multiply) == "1" ? 9 : 0) << multiply;
    }
}

// Under --all each object's block has its own line, and the others none.
TEST(E2EFacesWithoutArea, InTheBlockOfItsObjectUnderAll) {
    TempDir dir;
    std::vector<std::string> scene =
        mesh_object("box", {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}}, {{0, 1, 2}});
    const std::vector<std::string> car = car_object("car");
    scene.insert(scene.end(), car.begin(), car.end());
    dir.write("s.asc", join(scene));
    const ProcessResult r = run_polyfold({"--all", "--no-normals", "s.asc"}, dir.path(), "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, kCarWarning + "\n");
    EXPECT_TRUE(r.out.ends_with("\nObject 1 of 2: box\n" + kRead +
                                "Creating file s-box.qmx...    done\n"
                                "Deallocating memory...        done\n"
                                "\nObject 2 of 2: car\n" +
                                kRead + screen_lines(kCarWarning) +
                                "Creating file s-car.qmx...    done\n"
                                "Deallocating memory...        done\n"
                                "\n2 of 2 objects converted\n"))
        << r.out;
}

// ---------------------------------------------------------------------------
// --line.

// Two objects named Twin with another between them, so that they are two
// entries: Twin on lines 1 to 8 (its Tri-mesh line is 2), Other on 9 to 16
// (10), Twin again from line 17 (18).
std::string twins_scene() {
    std::vector<std::string> lines =
        mesh_object("Twin", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    for (const auto& object :
         {mesh_object("Other", {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}}, {{0, 1, 2}}),
          mesh_object("Twin", {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}},
                      {{0, 1, 2}, {1, 3, 2}})}) {
        lines.insert(lines.end(), object.begin(), object.end());
    }
    return join(lines);
}

const std::string kTwinsTable =
    "| Twin              | 3                  | 1                 | NO              |\n"
    "| Other             | 3                  | 1                 | NO              |\n"
    "| Twin              | 4                  | 2                 | NO              |\n";

TEST(E2ELine, ChoosesTheObjectOfItsTriMeshLineByNumber) {
    TempDir dir;
    dir.write("twins.asc", twins_scene());
    const ProcessResult list = run_polyfold({"--list", "twins.asc"}, dir.path(), "");
    EXPECT_EQ(list.out, "Twin\t3\t1\t2\nOther\t3\t1\t10\nTwin\t4\t2\t18\n");

    // The second Twin, which its name alone never chooses: its name is
    // shown as if typed, its own records and normals are written.
    const ProcessResult r =
        run_polyfold({"--line", "18", "--normals", "twins.asc"}, dir.path(), "Other\nn");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with(kTwinsTable + support::kRule + "\n\n" + support::kNamePrompt +
                                "Twin\n" + support::kNormalsPrompt + "Y\n\n" + kRead +
                                kNormalsDone + "Creating file twins.qmx...    done\n" +
                                "Deallocating memory...        done\n"))
        << r.out;
    const qmx::ReadResult second = qmx::read_qmx_file(dir.file("twins.qmx"));
    ASSERT_TRUE(second.consistent());
    EXPECT_EQ(second.mesh.header.vertex_count, 4);
    EXPECT_EQ(second.mesh.header.face_count, 2);
    EXPECT_EQ(second.mesh.face_normals[1], (qmx::Triple{0, 0, 256}));

    // The first Twin by its line is the one that the name chooses.
    const ProcessResult first = run_polyfold(
        {"--line", "2", "--no-normals", "-o", "first.qmx", "twins.asc"}, dir.path(), "");
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    const ProcessResult by_name = run_polyfold(
        {"--object", "Twin", "--no-normals", "-o", "name.qmx", "twins.asc"}, dir.path(), "");
    EXPECT_EQ(by_name.status, 0);
    EXPECT_EQ(dir.read("first.qmx"), dir.read("name.qmx"));
    EXPECT_EQ(mesh_positions(dir, "first.qmx").size(), 3u);
}

TEST(E2ELine, NoTriMeshObjectAtTheLineIsOneErrorLine) {
    for (const char* line : {"1", "3", "19", "2147483647"}) {
        SCOPED_TRACE(line);
        TempDir dir;
        dir.write("twins.asc", twins_scene());
        const ProcessResult r =
            run_polyfold({"--line", line, "--no-normals", "twins.asc"}, dir.path(), "Twin\ny");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        const std::string error =
            std::string("ERROR: No Tri-mesh object at line ") + line + " of twins.asc!\n";
        EXPECT_EQ(r.err, error);
        // Below the table; nothing is asked.
        EXPECT_TRUE(r.out.ends_with(kTwinsTable + support::kRule + "\n\n" + error)) << r.out;
        EXPECT_FALSE(dir.exists("twins.qmx"));
    }
}

// ---------------------------------------------------------------------------
// --no-centre and the numbers by name.

const std::vector<Vec3> kOffTriangle{{100, 200, 300}, {110, 200, 300}, {100, 210, 300}};

TEST(E2ENoCentre, KeepsTheScenesOrigin) {
    TempDir dir;
    std::vector<std::string> scene = mesh_object("A", kOffTriangle, {{0, 1, 2}});
    const std::vector<std::string> b =
        mesh_object("B", {{-50, 0, 7}, {-40, 0, 7}, {-50, 5, 7}}, {{0, 1, 2}});
    scene.insert(scene.end(), b.begin(), b.end());
    dir.write("s.asc", join(scene));
    const std::vector<qmx::Triple> a_as_written{{100, 200, 300}, {110, 200, 300}, {100, 210, 300}};

    const ProcessResult one = run_polyfold(
        {"--no-centre", "--object", "A", "--normals", "-o", "a.qmx", "s.asc"}, dir.path(), "");
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    EXPECT_EQ(mesh_positions(dir, "a.qmx"), a_as_written);

    const ProcessResult all =
        run_polyfold({"--all", "--no-centre", "--no-normals", "s.asc"}, dir.path(), "");
    ASSERT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_EQ(mesh_positions(dir, "s-A.qmx"), a_as_written);
    EXPECT_EQ(mesh_positions(dir, "s-B.qmx"),
              (std::vector<qmx::Triple>{{-50, 0, 7}, {-40, 0, 7}, {-50, 5, 7}}));

    // Without the option the mean (103, 203, 300) goes to the origin, and
    // the normals are the same.
    const ProcessResult centred =
        run_polyfold({"--object", "A", "--normals", "-o", "c.qmx", "s.asc"}, dir.path(), "");
    ASSERT_EQ(centred.status, 0);
    EXPECT_EQ(mesh_positions(dir, "c.qmx"),
              (std::vector<qmx::Triple>{{-3, -3, 0}, {7, -3, 0}, {-3, 7, 0}}));
    EXPECT_EQ(qmx::read_qmx_file(dir.file("c.qmx")).mesh.vertex_normals,
              qmx::read_qmx_file(dir.file("a.qmx")).mesh.vertex_normals);
}

TEST(E2ENoCentre, AnObjectWithoutVerticesIsStillRefused) {
    TempDir dir;
    dir.write("t.asc", join({support::named_object("T"), support::tri_mesh_line(1, 1),
                             "Vertex list:", "Vertex 0: X: 1 Y: 2", "Face 0: A:0 B:0 C:0"}));
    const ProcessResult r =
        run_polyfold({"--no-centre", "--object", "T", "--no-normals", "t.asc"}, dir.path(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: Object T has no vertices!\n");
    EXPECT_TRUE(r.out.ends_with(kRead + "ERROR: Object T has no vertices!\n")) << r.out;
    EXPECT_FALSE(dir.exists("t.qmx"));
}

TEST(E2ENamedNumbers, GiveTheFileThatTheNumbersBehindTheNameGive) {
    TempDir dir;
    copy_sample(dir);
    const auto mesh = [&](const std::vector<std::string>& args) {
        const ProcessResult r = run_polyfold(args, dir.path(), "Pyramid\ny");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dir.read("scene.qmx");
    };
    const auto by_place = mesh({"scene.asc", "200", "$100", "-7", "2"});
    EXPECT_EQ(mesh({"--normal-size", "200", "--eye-distance", "$100", "--z-offset", "-7", "--scale",
                    "2", "scene.asc"}),
              by_place);
    EXPECT_EQ(mesh({"--scale=2", "--z-offset", "-7", "--normals", "scene.asc", "200", "$100"}),
              by_place);
    EXPECT_NE(mesh({"--normals", "scene.asc", "200", "$100", "-7"}), by_place);
}

// A second scene behind the first was once a normal_size that took its
// default: now the run stops before anything is shown.
TEST(E2ENamedNumbers, ASecondSceneFileIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--all", "--normals", "a.asc", "b.asc"}, "b.asc is not a number for normal_size"},
        {{"--list", "a.asc", "b.asc"}, "--list takes one scene file, not also b.asc"},
        {{"--normal-size", "256", "--object", "Box01", "a.asc", "256"},
         "normal_size is given both by --normal-size and behind the file name"},
        {{"--scale", "big", "a.asc"},
         "--scale needs a number, decimal or hexadecimal behind \"$\" (such as 200, -3 or $C8), "
         "not \"big\""},
        {{"--line", "4", "--object", "Box01", "a.asc"}, "--line cannot be combined with --object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        copy_sample(dir, "a.asc");
        copy_sample(dir, "b.asc");
        const ProcessResult r = run_polyfold(c.args, dir.path(), "Box01\ny");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage_error(c.error));
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.asc", "b.asc"}));
    }
}

}  // namespace
}  // namespace polyfold::e2e
