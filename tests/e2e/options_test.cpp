// The command-line options through pipes: each option alone and the
// combinations that matter, with the transcript, standard error, the exit
// status and the files written. A mesh file that an option run writes is
// compared byte for byte with the file that the dialogue writes for the same
// object.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// The transcript behind the five banner lines, with the machine's free
// memory replaced by <KB>.
std::string behind_banner(const std::string& out) {
    // Walks past five newlines, leaving pos at the first byte of the sixth line. If the output
    // ends right after the fifth newline, pos equals out.size(), which substr accepts, and the
    // result is empty.
    std::size_t pos = 0;
    // Testing for npos here ends the walk as soon as a newline is missing, so output with fewer
    // than five lines gives an empty transcript and the comparison in the caller fails with a
    // readable difference.
    for (int i = 0; i < 5 && pos != std::string::npos; ++i) {
        pos = out.find('\n', pos);
        // npos has to survive this step: npos + 1 wraps to 0, and the next search would start
        // again at the top of the banner.
        pos = pos == std::string::npos ? pos : pos + 1;
    }
    return mask_free_memory(pos == std::string::npos ? "" : out.substr(pos));
}

// The mesh file that the dialogue writes for `object` of `scene` with this
// normals answer and these numbers behind the file name.
std::optional<std::string> dialogue_mesh(const std::string& scene, const std::string& object,
                                         char answer,
                                         const std::vector<std::string>& numbers = {}) {
    // The reference run gets a folder of its own and a fixed scene name, so it can't touch the
    // files of the run under test. Comparing its d.qmx with, say, scene.qmx means that the bytes
    // of a mesh must not depend on the name of the scene file.
    TempDir dir;
    dir.write("d.asc", scene);
    std::vector<std::string> args{"d.asc"};
    // The numbers are positional and go behind the scene name: {"200"} gives the arguments d.asc
    // 200.
    args.insert(args.end(), numbers.begin(), numbers.end());
    // Object and answer go in through standard input, as someone at the prompts would type them:
    // Box01 with 'Y' becomes "Box01\nY". No newline follows the answer.
    const ProcessResult r = run_polyfold(args, dir.path(), object + "\n" + answer);
    if (r.status != 0) {
        // ADD_FAILURE rather than an ASSERT macro, because ASSERT returns without a value and
        // can't be used in a function that returns one. It also marks the test as failed by
        // itself, which matters where a caller compares two optionals: two empty ones would count
        // as equal.
        ADD_FAILURE() << "the dialogue run failed:\n" << r.out << r.err;
        return std::nullopt;
    }
    return dir.read("d.qmx");
}

// The sample scene with two objects more: one whose name collides with
// Front Wall's once made a file name, and one that names a missing vertex.
std::string sample_with_collision_and_failure() {
    // The additions stand behind the sample's three objects, so they are objects 4 and 5 of --all.
    // Front_Wall takes the same file name as Front Wall and therefore ends up with the suffix -2.
    // Broken has vertices 0 to 2 while its face asks for C:3, so its table row is normal and the
    // failure comes when it is converted.
    return support::sample_scene() +
           "Named object: \"Front_Wall\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
           "Vertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 8 Y: 0 Z: 0\r\nVertex 2: X: 0 Y: 8 Z: 0\r\n"
           "Face list:\r\nFace 0: A:0 B:1 C:2\r\n"
           "Named object: \"Broken\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
           "Vertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 8 Y: 0 Z: 0\r\nVertex 2: X: 0 Y: 8 Z: 0\r\n"
           "Face list:\r\nFace 0: A:0 B:1 C:3\r\n";
}

// The block of one object of --all.
std::string all_block(int number, int total, const std::string& name,
                      const std::string& creating_line, bool normals) {
    // The block starts with the empty line that separates it from the text before it. It describes
    // an object that succeeded; the block of a failing object stops at its error and is spelled
    // out in the case itself.
    std::string text = "\nObject " + std::to_string(number) + " of " + std::to_string(total) +
                       ": " + name + "\nReading vertices and faces... done\n";
    // The normals line appears just when normals were asked for, so this flag has to agree with
    // the answer that the case gives.
    if (normals) {
        text += "Calculating normals...        done\n";
    }
    // The caller passes the whole creating line because its blanks depend on the name: "done"
    // starts at column 30, counted from 0, or one blank behind the dots when the name is too long
    // for that. "Creating file scene.qmx..." has 26 characters and takes four blanks; "Creating
    // file scene-Box01.qmx..." has 32 and takes one.
    return text + creating_line + "\nDeallocating memory...        done\n";
}

// A file that a case must leave behind, equal to the dialogue's mesh of this
// object and answer, with these numbers behind the file name.
struct Written {
    // The path is relative to the case's temporary folder and may lead into a subfolder, as in
    // out/box.qmx.
    std::string file;
    // The name as it is typed at the dialogue's prompt. For an object with CP437 bytes this is the
    // UTF-8 spelling, as in the Müller case.
    std::string object;
    // Cases that leave the answer out expect a mesh without normals, so a run with --normals must
    // set 'Y' here.
    char answer = 'N';
    // These are the numbers of the reference run and may differ from those in the case's args:
    // MultiplyThenScaleDivides runs with 10 as its fourth number and is compared with a dialogue
    // run that has 1 there.
    std::vector<std::string> numbers{};
    std::string reference_scene{};  // the scene of the dialogue run, when not the sample
};

// A triangle object T, its header laid out as `header`.
std::string triangle_scene(const std::string& header) {
    // The body is fixed at three vertices and one face, so a header must declare exactly these
    // counts. Callers vary the lines above the vertex list, which is where the lenient reading
    // differs from the strict one.
    return header +
           "Vertex list:\r\nVertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 90 Y: 0 Z: 0\r\n"
           "Vertex 2: X: 0 Y: 90 Z: 0\r\nFace list:\r\nFace 0: A:0 B:1 C:2\r\n";
}
// The plain form, with the Tri-mesh line directly below the name. It is the reference for the
// lenient cases: once read, the two odd layouts below must give the same mesh as this one. Objects
// at namespace scope in one file are initialised from top to bottom, so these strings are ready
// for whatever stands below them.
const std::string kTriangle =
    triangle_scene("Named object: \"T\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\n");
const std::string kTriangleApart =
    triangle_scene("Named object: \"T\"\r\n\r\nTri-mesh, Vertices: 3 Faces: 1\r\n");
// Differs from kTriangle in one letter, the capital O of "Object". The hint in the rejection
// quotes this spelling, so a change here has to be repeated in the expected texts.
const std::string kTriangleOtherCase =
    triangle_scene("Named Object: \"T\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\n");

// The triangle T named "Müller" in the scene's character set (CP437).
const std::string kMueller =
    triangle_scene("Named object: \"M\x81ller\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\n");

// A scene in small units, and the same scene written in thousandths: with
// --multiply 1000 the first must give the mesh that the dialogue makes of
// the second.
std::string small_units_scene(bool thousandths) {
    // Picks one of two spellings of the same coordinate. Both are kept as text, so the test does
    // no arithmetic of its own and adds no rounding to the expected value.
    const auto v = [thousandths](const char* metres, const char* millimetres) {
        return std::string(thousandths ? millimetres : metres);
    };
    // The first X is -0.654339 in one scene and -654.339 in the other. With --multiply 1000 both
    // should reach the mesh as the same coordinate; digits dropped before the multiplication would
    // show as different bytes. The second case multiplies by 10000 and divides by a scale of 10,
    // which is again a factor of 1000.
    return "Named object: \"car\"\r\nTri-mesh, Vertices: 3     Faces: 1\r\nVertex list:\r\n"
           "Vertex 0:  X:" +
           v("-0.654339", "-654.339") + "     Y:" + v("3.933867", "3933.867") +
           "     Z:" + v("-0.788524", "-788.524") + "\r\nVertex 1:  X:" + v("0.29", "290.0") +
           "     Y:" + v("-1.5e+002", "-1500") + "     Z:" + v("0.0005", "0.5") +
           "\r\nVertex 2:  X:" + v("1.999", "1999") + "     Y:" + v("0", "0") +
           "     Z:" + v("-0.001", "-1.0") + "\r\nFace list:\r\nFace 0:    A:0 B:1 C:2\r\n";
}

// The transcript of a triangle scene up to the answers.
std::string triangle_up_to_table(const std::string& file) {
    // Ends with the empty line below the table, before any prompt, so that a case can append
    // answer_lines() for its own object and answer. The row is fixed to the name T with 3 vertices
    // and 1 face and thus fits the triangle scenes named T.
    return opening_lines(file) + kMemoryLine + kRule + "\n" + kTableHeading + "\n" +
           kTableSeparator + "\n" +
           "| T                 | 3                  | 1                 | NO              |\n" +
           kRule + "\n\n";
}

// This is the standard output of a rejected scene: the opening is shown first and the complaint
// takes the place of the table. The cases append the --lenient hint themselves, and write the
// complaint again, without the opening, for standard error.
std::string rejected(const std::string& file) {
    return opening_lines(file) + kMemoryLine + "File " + file +
           " may not be correct .asc file or some data are missing\n";
}

// One run of the program and what it must leave behind. The cases use designated initializers,
// which C++ accepts only in the order of declaration, so a new field has to go where the existing
// cases can still name their fields in order. The defaults describe a successful run on the sample
// that prints nothing to standard error.
struct OptionCase {
    const char* label = "";
    // Cases that bring their own scene through `files` set this to "", which keeps the sample out
    // of the folder.
    std::string scene_file = "scene.asc";  // the sample goes there ("" for none)
    std::vector<std::pair<std::string, std::string>> files{};  // other files: name, bytes
    std::vector<std::string> folders{};                        // folders made first
    // The target must be among the files written before the links are made: the sample or an entry
    // of `files`.
    std::vector<std::pair<std::string, std::string>> links{};  // hard links: name, target
    std::vector<std::string> args{};
    // Empty input means that the program finds the end of input at once if it asks something.
    // Several cases supply answers that contradict the options, such as "Pyramid\nn" beside
    // --object Box01 --normals, to show that these answers are ignored.
    std::string input{};
    int status = 0;
    // No value and an empty string differ: without a value the transcript isn't compared at all,
    // while "" demands that nothing is printed.
    std::optional<std::string> out{};  // behind the banner, unless out_is_bare
    // Needed for runs that show no banner, such as --list and usage errors. Without it,
    // behind_banner() would cut the first five lines away, and a three-line list would be compared
    // as an empty text.
    bool out_is_bare = false;          // `out` is all of standard output
    // Compared in every case, so a case that leaves it out demands an empty standard error.
    std::string err{};
    std::vector<Written> written{};
    // Guards against a mesh under the default name when the run fails or when -o sends the result
    // elsewhere.
    std::vector<std::string> absent{};  // files that must not exist afterwards
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// OptionCase. It makes a failure report show the label where the default would dump the bytes of
// the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.label;
}

// The labels become part of the test names, so they must be unique and consist of ASCII letters,
// digits and underscores; GoogleTest refuses others when it registers the tests.
std::vector<OptionCase> option_cases() {
    return {
        {.label = "UnknownOption",
         .args = {"--bogus", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("unknown option --bogus"),
         .absent = {"scene.qmx"}},
        {.label = "OptionAfterTheFileName",
         .args = {"scene.asc", "200", "-x"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("option -x comes after the file name scene.asc; options go before it"),
         .absent = {"scene.qmx"}},
        // "--" ends the options: a scene file whose name starts with "-".
        {.label = "DashDashBeforeAFileNamedLikeAnOption",
         .scene_file = "-x.asc",
         .args = {"--", "-x.asc"},
         .input = "Box01\ny",
         .written = {{"-x.qmx", "Box01", 'Y'}}},
        // Both answers on the command line: nothing is read, whatever the input holds.
        {.label = "ObjectAndNormalsReadNoInput",
         .args = {"--object", "Box01", "--normals", "scene.asc"},
         .input = "Pyramid\nn",
         .out = sample_up_to_table() + answer_lines("Box01", 'Y') +
                conversion_lines("Creating file scene.qmx...    done", true),
         .written = {{"scene.qmx", "Box01", 'Y'}}},
        {.label = "ObjectWithABlankAndNoNormals",
         .args = {"--object=Front Wall", "--no-normals", "scene.asc", "200"},
         .out = sample_up_to_table() + answer_lines("Front Wall", 'N') +
                conversion_lines("Creating file scene.qmx...    done", false),
         .written = {{"scene.qmx", "Front Wall", 'N', {"200"}}}},
        // The name alone: the normals answer is still the first y or n of the input.
        {.label = "ObjectAloneAsksForNormals",
         .args = {"--object", "Pyramid", "scene.asc"},
         .input = "n",
         .out = sample_up_to_table() + answer_lines("Pyramid", 'N') +
                conversion_lines("Creating file scene.qmx...    done", false),
         .written = {{"scene.qmx", "Pyramid", 'N'}}},
        // The answer alone: the name is the first line, and the y behind it is not read.
        {.label = "NormalsAloneAsksForTheName",
         .args = {"--no-normals", "scene.asc"},
         .input = "Box01\ny",
         .out = sample_up_to_table() + answer_lines("Box01", 'N') +
                conversion_lines("Creating file scene.qmx...    done", false),
         .written = {{"scene.qmx", "Box01", 'N'}}},
        {.label = "TheLastNormalsOptionCounts",
         .args = {"--no-normals", "--normals", "--object", "Box", "--object", "Box01", "scene.asc"},
         .written = {{"scene.qmx", "Box01", 'Y'}}},
        {.label = "ObjectThatTheSceneLacks",
         .args = {"--object", "box01", "--normals", "scene.asc"},
         .status = 1,
         .out = sample_up_to_table() + answer_lines("box01", 'Y') +
                "\nERROR: Object with name box01 not found!\n",
         .err = "ERROR: Object with name box01 not found!\n",
         .absent = {"scene.qmx"}},
        // The table shows the CP437 byte 0x81 as "ü"; typed so in UTF-8 it names the object.
        {.label = "ObjectNamedAsTheTableShowsIt",
         .scene_file = "",
         .files = {{"m.asc", kMueller}},
         .args = {"--object", "M\xc3\xbcller", "--no-normals", "m.asc"},
         .written = {{.file = "m.qmx", .object = "M\xc3\xbcller", .reference_scene = kMueller}}},
        {.label = "ObjectWithoutItsValue",
         .args = {"--object"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("option --object needs a value")},
        {.label = "OptionsWithoutAFileName",
         .args = {"--normals"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("no scene file given")},
        {.label = "OptionsWithTooManyNumbers",
         .args = {"--normals", "scene.asc", "1", "2", "3", "4", "5"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("too many arguments: at most four numbers follow the file name"),
         .absent = {"scene.qmx"}},
        {.label = "ListOfTheSample",
         .args = {"--list", "scene.asc"},
         .input = "Box01\ny",
         .out = "Box01\t8\t12\t4\nFront Wall\t4\t2\t53\nPyramid\t5\t6\t73\n",
         .out_is_bare = true,
         .absent = {"scene.qmx"}},
        {.label = "ListWithoutATriMeshObject",
         .scene_file = "",
         .files = {{"light.asc", "Named object: \"Omni01\"\r\nDirect light\r\n"}},
         .args = {"--list", "light.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = "File light.asc may not be correct .asc file or some data are missing\n"},
        {.label = "ListOfAMissingFile",
         .scene_file = "",
         .args = {"--list", "none.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = "ERROR: File none.asc not found!\n"},
        {.label = "ListWithAnAnswer",
         .args = {"--list", "--object", "Box01", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("--list cannot be combined with --object")},
        {.label = "LenientReadsAnEmptyLineBeforeTriMesh",
         .scene_file = "",
         .files = {{"gap.asc", kTriangleApart}},
         .args = {"--lenient", "--object", "T", "--no-normals", "gap.asc"},
         .out = triangle_up_to_table("gap.asc") + answer_lines("T", 'N') +
                conversion_lines("Creating file gap.qmx...      done", false),
         .written = {{.file = "gap.qmx", .object = "T", .reference_scene = kTriangle}}},
        {.label = "LenientReadsNamedObjectInAnotherCase",
         .scene_file = "",
         .files = {{"case.asc", kTriangleOtherCase}},
         .args = {"--lenient", "case.asc"},
         .input = "T\ny",
         .out = triangle_up_to_table("case.asc") + answer_lines("T", 'Y') +
                conversion_lines("Creating file case.qmx...     done", true),
         .written =
             {{.file = "case.qmx", .object = "T", .answer = 'Y', .reference_scene = kTriangle}}},
        {.label = "LenientList",
         .scene_file = "",
         .files = {{"gap.asc", kTriangleApart}},
         .args = {"--list", "--lenient", "gap.asc"},
         .out = "T\t3\t1\t3\n",
         .out_is_bare = true},
        // Without --lenient such a file is rejected as always, with one more line.
        {.label = "HintForAnEmptyLineBeforeTriMesh",
         .scene_file = "",
         .files = {{"gap.asc", kTriangleApart}},
         .args = {"gap.asc"},
         .input = "T\nn",
         .status = 1,
         .out = rejected("gap.asc") +
                "It holds 1 named object apart from its Tri-mesh line; try --lenient.\n",
         .err = "File gap.asc may not be correct .asc file or some data are missing\n"
                "It holds 1 named object apart from its Tri-mesh line; try --lenient.\n",
         .absent = {"gap.qmx"}},
        {.label = "HintForNamedObjectInAnotherCase",
         .scene_file = "",
         .files = {{"case.asc", kTriangleOtherCase}},
         .args = {"case.asc"},
         .status = 1,
         .out = rejected("case.asc") +
                "It holds 1 named object spelled \"Named Object:\"; try --lenient.\n",
         .err = "File case.asc may not be correct .asc file or some data are missing\n"
                "It holds 1 named object spelled \"Named Object:\"; try --lenient.\n"},
        {.label = "HintInAList",
         .scene_file = "",
         .files = {{"case.asc", kTriangleOtherCase}},
         .args = {"--list", "case.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = "File case.asc may not be correct .asc file or some data are missing\n"
                "It holds 1 named object spelled \"Named Object:\"; try --lenient.\n"},
        {.label = "MultiplyKeepsSmallUnits",
         .scene_file = "",
         .files = {{"car.asc", small_units_scene(false)}},
         .args = {"--multiply", "1000", "--object", "car", "--normals", "car.asc", "100"},
         .written = {{.file = "car.qmx",
                      .object = "car",
                      .answer = 'Y',
                      .numbers = {"100"},
                      .reference_scene = small_units_scene(true)}}},
        {.label = "MultiplyThenScaleDivides",
         .scene_file = "",
         .files = {{"car.asc", small_units_scene(false)}},
         .args = {"--multiply=10000", "--object", "car", "--no-normals", "car.asc", "0", "0", "0",
                  "10"},
         .written = {{.file = "car.qmx",
                      .object = "car",
                      .numbers = {"0", "0", "0", "1"},
                      .reference_scene = small_units_scene(true)}}},
        {.label = "MultiplyBeyondThirtyTwoBits",
         .args = {"--multiply", "100000000", "--object", "Box01", "--no-normals", "scene.asc"},
         .status = 1,
         .out = sample_up_to_table() + answer_lines("Box01", 'N') +
                "\nReading vertices and faces...\n"
                "ERROR: Object Box01 times 100000000 has a coordinate beyond 32 bits!\n",
         .err = "ERROR: Object Box01 times 100000000 has a coordinate beyond 32 bits!\n",
         .absent = {"scene.qmx"}},
        {.label = "MultiplyByZero",
         .args = {"--multiply", "0", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("--multiply needs a whole number from 1 to 2147483647, not \"0\"")},
        {.label = "OutputIntoAnotherFolder",
         .folders = {"out"},
         .args = {"-o", "out/box.qmx", "--object", "Box01", "--normals", "scene.asc"},
         .out = sample_up_to_table() + answer_lines("Box01", 'Y') +
                "\nReading vertices and faces... done\nCalculating normals...        done\n" +
                "Creating file out/box.qmx...  done" + "\nDeallocating memory...        done\n",
         .written = {{"out/box.qmx", "Box01", 'Y'}},
         .absent = {"scene.qmx"}},
        {.label = "OutputNamesAFolder",
         .folders = {"out"},
         .args = {"--output=out", "scene.asc"},
         .input = "Pyramid\nn",
         .written = {{"out/scene.qmx", "Pyramid", 'N'}},
         .absent = {"scene.qmx"}},
        // An empty name is a usage error before anything is shown or read.
        {.label = "OutputWithAnEmptyName",
         .args = {"-o", "", "scene.asc"},
         .input = "Box01\ny",
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("--output needs a file or folder name, not an empty one"),
         .absent = {"scene.qmx"}},
        {.label = "OutputWithAnEmptyNameBehindEquals",
         .args = {"--output=", "--object", "Box01", "--normals", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("--output needs a file or folder name, not an empty one"),
         .absent = {"scene.qmx"}},
        {.label = "OutputIsNamedExactly",
         .args = {"-omesh.bin", "--object", "Pyramid", "--no-normals", "scene.asc"},
         .written = {{"mesh.bin", "Pyramid", 'N'}},
         .absent = {"mesh.bin.qmx", "scene.qmx"}},
        // A mistyped -o scene.asc cannot replace the scene.
        {.label = "OutputNamedLikeTheInput",
         .args = {"-o", "scene.asc", "--object", "Pyramid", "--no-normals", "scene.asc"},
         .status = 1,
         .out = sample_up_to_table() + answer_lines("Pyramid", 'N') +
                "\nReading vertices and faces... done\nCreating file scene.asc...\n"
                "ERROR: File scene.asc is the input file itself; it is left as it is!\n",
         .err = "ERROR: File scene.asc is the input file itself; it is left as it is!\n",
         .absent = {"scene.qmx"}},
        // A link to the scene under the output's name: the scene is left as it is.
        {.label = "OutputOntoTheInputItself",
         .links = {{"link.qmx", "scene.asc"}},
         .args = {"-o", "link.qmx", "--object", "Pyramid", "--no-normals", "scene.asc"},
         .status = 1,
         .out = sample_up_to_table() + answer_lines("Pyramid", 'N') +
                "\nReading vertices and faces... done\nCreating file link.qmx...\n"
                "ERROR: File link.qmx is the input file itself; it is left as it is!\n",
         .err = "ERROR: File link.qmx is the input file itself; it is left as it is!\n"},
        {.label = "AllObjectsOfTheSample",
         .args = {"--all", "scene.asc"},
         .input = "y",
         .out = sample_up_to_table() + kNormalsPrompt + "Y\n" +
                all_block(1, 3, "Box01", "Creating file scene-Box01.qmx... done", true) +
                all_block(2, 3, "Front Wall", "Creating file scene-Front_Wall.qmx... done", true) +
                all_block(3, 3, "Pyramid", "Creating file scene-Pyramid.qmx... done", true) +
                "\n3 of 3 objects converted\n",
         .written = {{"scene-Box01.qmx", "Box01", 'Y'},
                     {"scene-Front_Wall.qmx", "Front Wall", 'Y'},
                     {"scene-Pyramid.qmx", "Pyramid", 'Y'}},
         .absent = {"scene.qmx"}},
        {.label = "AllWithACollisionAndAFailure",
         .scene_file = "",
         .files = {{"scene.asc", sample_with_collision_and_failure()}},
         .folders = {"out"},
         .args = {"--all", "--no-normals", "-o", "out", "scene.asc"},
         .input = "y",
         .status = 1,
         .out = opening_lines("scene.asc") + kMemoryLine + kRule + "\n" + kTableHeading + "\n" +
                kTableSeparator + "\n" +
                "| Box01             | 8                  | 12                | NO              |" +
                "\n" +
                "| Front Wall        | 4                  | 2                 | NO              |" +
                "\n" +
                "| Pyramid           | 5                  | 6                 | NO              |" +
                "\n" +
                "| Front_Wall        | 3                  | 1                 | NO              |" +
                "\n" +
                "| Broken            | 3                  | 1                 | NO              |" +
                "\n" + kRule + "\n\n" + kNormalsPrompt + "N\n" +
                all_block(1, 5, "Box01", "Creating file out/scene-Box01.qmx... done", false) +
                all_block(2, 5, "Front Wall", "Creating file out/scene-Front_Wall.qmx... done",
                          false) +
                all_block(3, 5, "Pyramid", "Creating file out/scene-Pyramid.qmx... done", false) +
                all_block(4, 5, "Front_Wall", "Creating file out/scene-Front_Wall-2.qmx... done",
                          false) +
                "\nObject 5 of 5: Broken\nReading vertices and faces... done\n"
                "ERROR: Face 0 of object Broken names vertex 3, which does not exist!\n"
                "\n4 of 5 objects converted; 1 failed\n",
         // The error line and the summary, not the blocks that succeeded.
         .err = "ERROR: Face 0 of object Broken names vertex 3, which does not exist!\n"
                "4 of 5 objects converted; 1 failed\n",
         .written = {{.file = "out/scene-Box01.qmx",
                      .object = "Box01",
                      .reference_scene = sample_with_collision_and_failure()},
                     {.file = "out/scene-Front_Wall.qmx",
                      .object = "Front Wall",
                      .reference_scene = sample_with_collision_and_failure()},
                     {.file = "out/scene-Pyramid.qmx",
                      .object = "Pyramid",
                      .reference_scene = sample_with_collision_and_failure()},
                     {.file = "out/scene-Front_Wall-2.qmx",
                      .object = "Front_Wall",
                      .reference_scene = sample_with_collision_and_failure()}},
         .absent = {"out/scene-Broken.qmx", "scene-Box01.qmx"}},
        {.label = "AllIntoAMissingFolder",
         .args = {"--all", "-o", "none", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("with --all, --output names a folder, and there is none called none")},
        {.label = "AllWithAnObject",
         .args = {"--all", "--object", "Box01", "scene.asc"},
         .status = 1,
         .out = "",
         .out_is_bare = true,
         .err = usage_error("--all cannot be combined with --object")},
        // Negative numbers behind the file name are numbers, as they always were.
        {.label = "NegativeNumbersStayNumbers",
         .args = {"scene.asc", "-1", "-$10"},
         .input = "Pyramid\nn",
         .written = {{"scene.qmx", "Pyramid", 'N', {"-1", "-$10"}}}},
    };
}

// Holds no state: everything that a case needs comes from its parameter, and the folder is made
// inside the test body, so cases can run in any order.
class OptionRun : public ::testing::TestWithParam<OptionCase> {};

// Builds the folder, runs the program once, then checks the ending, the two streams and the files
// in turn. The checks on status and text are EXPECTs, so one failing run reports all its
// differences together.
TEST_P(OptionRun, ShowsWritesAndEndsAsExpected) {
    const OptionCase& c = GetParam();
    // Kept beyond the setup because it is also the reference scene for each Written that names
    // none.
    const std::string scene = support::sample_scene();
    TempDir dir;
    if (!c.scene_file.empty()) {
        dir.write(c.scene_file, scene);
    }
    for (const auto& [name, bytes] : c.files) {
        dir.write(name, bytes);
    }
    // create_directory makes a single level and throws if the parent is missing, so a nested
    // folder needs its parent listed before it.
    for (const std::string& name : c.folders) {
        std::filesystem::create_directory(dir.file(name));
    }
    // Links come after the files because link() needs an existing target. It takes the existing
    // path first and the new name second, the reverse of the pair's order. A hard link gives one
    // file two names, so the program can't recognise its input by comparing paths.
    for (const auto& [name, target] : c.links) {
        ASSERT_EQ(::link(dir.file(target).c_str(), dir.file(name).c_str()), 0) << name;
    }
    const ProcessResult r = run_polyfold(c.args, dir.path(), c.input);
    // Checked first and fatally: the status and output of a run that was cut short say nothing
    // about the expectations below.
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.out.has_value()) {
        // The whole output is compared, not searched for a part, so an extra line or a changed
        // blank fails the case.
        EXPECT_EQ(c.out_is_bare ? r.out : behind_banner(r.out), *c.out);
    }
    // Each entry costs a second run of the program. The comparison proves that options and
    // dialogue agree, not that the mesh format itself is right.
    for (const Written& w : c.written) {
        const auto bytes = dir.read(w.file);
        ASSERT_TRUE(bytes.has_value()) << w.file << " is missing";
        // A case with its own scene has to name it in reference_scene; otherwise the dialogue
        // would look for the object in the sample.
        const std::string& reference = w.reference_scene.empty() ? scene : w.reference_scene;
        // A string compared with an empty optional is unequal, so a failed reference run can't
        // pass as a match.
        EXPECT_EQ(*bytes, dialogue_mesh(reference, w.object, w.answer, w.numbers)) << w.file;
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(dir.exists(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, OptionRun, ::testing::ValuesIn(option_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// With standard input closed altogether, the answers of the command line
// are all the run needs.
TEST(E2EOptions, AnsweredRunNeedsNoStandardInput) {
    TempDir dir;
    copy_sample(dir);
    ProcessOptions options;
    options.dir = dir.path();
    // The shell is there for `<&-`, which closes descriptor 0; an empty pipe would still be an
    // open input. The program's path arrives as $0 and its arguments as "$@", so neither needs
    // quoting in the script. With exec the program replaces the shell, and the status is its own.
    const ProcessResult r = run_process({"sh", "-c", "exec \"$0\" \"$@\" <&-", polyfold_binary(),
                                         "--object", "Pyramid", "--normals", "scene.asc"},
                                        options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // A missing scene.qmx is an empty optional and differs from the reference mesh, so no separate
    // check for the file is needed.
    EXPECT_EQ(dir.read("scene.qmx"), dialogue_mesh(support::sample_scene(), "Pyramid", 'Y'));
}

// A name with a tab, a backslash, a control byte and a byte from 0x80: the
// --list field, turned back by bash's printf %b, names the object.
TEST(E2EOptions, ListedNameTurnsBackIntoAnObjectArgument) {
    // Seven bytes: T, tab, b, backslash, c, 0x01 and 0xE9. They must stay at nine or fewer for the
    // padding at the end of this test.
    const std::string name = "T\tb\\c\x01\xe9";
    const std::string scene = "Named object: \"" + name +
                              "\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
                              "Vertex 0: X: 0 Y: 0 Z: 0\r\nVertex 1: X: 9 Y: 0 Z: 0\r\n"
                              "Vertex 2: X: 0 Y: 9 Z: 0\r\nFace list:\r\nFace 0: A:0 B:1 C:2\r\n";
    TempDir dir;
    dir.write("t.asc", scene);
    const ProcessResult list = run_polyfold({"--list", "t.asc"}, dir.path(), "");
    ASSERT_EQ(list.status, 0) << list.err;
    // Cutting at the first tab works because the list writes a tab inside a name as the two
    // characters \t, which leaves real tabs as separators alone.
    const std::string field = list.out.substr(0, list.out.find('\t'));
    EXPECT_EQ(field, "T\\tb\\\\c\\x01\\xe9");
    EXPECT_EQ(list.out, field + "\t3\t1\t2\n");

    ProcessOptions options;
    options.dir = dir.path();
    // bash and not sh, since \x01 in a %b argument is an extension that POSIX doesn't promise. The
    // quotes around $(...) keep the tab from splitting the name into two arguments. $(...) drops
    // newlines at the end, which does no harm to a name that has none.
    const ProcessResult r = run_process({"bash", "-c",
                                         "exec \"$0\" --object \"$(printf %b \"$1\")\" "
                                         "--no-normals t.asc",
                                         polyfold_binary(), field},
                                        options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dir.read("t.qmx");
    ASSERT_TRUE(mesh.has_value());
    // The header holds the name's first nine bytes, blank-filled.
    EXPECT_EQ(mesh->substr(1, 9), name + std::string(9 - name.size(), ' '));
}

// The shell block of README.md that starts with `start`, without its fences.
std::string readme_block(const std::string& start) {
    // If the file can't be opened, the iterators yield an empty text, the search below finds
    // nothing and the caller's assertion reports the missing block.
    std::ifstream in(std::string(POLYFOLD_SOURCE_DIR) + "/README.md");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Joining the fence and `start` means that the block must begin with that text; a mention
    // further down in another block doesn't count.
    const std::size_t at = text.find("```sh\n" + start);
    if (at == std::string::npos) {
        return {};
    }
    // Skips the six characters of "```sh\n", so the result begins with `start` itself.
    const std::size_t from = at + 6;
    // Without a closing fence, find gives npos and substr stops at the end of the text.
    return text.substr(from, text.find("```", from) - from);
}

// The README's loop over --list, run as it stands, converts every object the
// list names: an empty name, names with a tab, a backslash, a control byte
// and CP437 bytes, names that look like options, blanks at either end.
TEST(E2EOptions, TheReadmesListLoopConvertsEveryListedObject) {
    // Taking the text from the README keeps the documented loop and the program in step: a changed
    // option or list format that breaks the example fails here. Rewording the first line of that
    // block means changing this search text too.
    const std::string loop = readme_block("polyfold --list --lenient scene.asc | while");
    ASSERT_FALSE(loop.empty()) << "README.md has no such loop";
    // The last name consists of literal characters that printf would act on if they reached it
    // unescaped: \c ends the output, \x41 becomes A and %s is a format. "--" and "-o" would be
    // taken for options if they weren't passed as a value.
    const std::vector<std::string> names = {"Box01", "",      "T\tb\\c\x01\x81", "--",
                                            "-o",    " lead", "trail ",          "\\c\\x41%s"};
    std::string scene;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A different size for each object, from 10 for the first to 80 for the eighth, so that a
        // mesh shows which object it came from even where the name is blank.
        const int size = 10 * static_cast<int>(i + 1);
        scene += support::join(
            support::mesh_object(names[i], {{0, 0, 0}, {size, 0, 0}, {0, size, 0}}, {{0, 1, 2}}));
    }
    TempDir dir;
    dir.write("scene.asc", scene);
    const ProcessResult list = run_polyfold({"--list", "scene.asc"}, dir.path(), "");
    ASSERT_EQ(list.status, 0) << list.err;
    // The line number of each listed object, in order.
    std::vector<std::string> lines;
    // Takes the part behind the last tab of each line, so the result doesn't depend on how the
    // name in front was escaped.
    for (std::size_t at = 0; at < list.out.size();) {
        const std::size_t end = list.out.find('\n', at);
        const std::string entry = list.out.substr(at, end - at);
        lines.push_back(entry.substr(entry.rfind('\t') + 1));
        at = end + 1;
    }
    // Fatal, because the loop at the end uses the same index for `lines` and `names`.
    ASSERT_EQ(lines.size(), names.size()) << list.out;

    ProcessOptions options;
    options.dir = dir.path();
    // The README calls the program by its bare name, so the folder of the tested binary goes to
    // the front of PATH, ahead of an installed copy. It is quoted for the shell because a build
    // path may contain blanks.
    const std::string bin = std::filesystem::path(polyfold_binary()).parent_path().string();
    const ProcessResult r =
        run_process({"bash", "-c", "PATH=" + shell_quote(bin) + ":$PATH\n" + loop}, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The names may be empty or unprintable, so the index is what identifies the object in a
        // failure message.
        SCOPED_TRACE(i);
        // The loop names its files after the line number, which is unique where a name can be
        // empty or hold characters unfit for a file name. For the first object this is scene-line
        // followed by its number from the list.
        const std::optional<std::string> mesh = dir.read("scene-line" + lines[i] + ".qmx");
        ASSERT_TRUE(mesh.has_value());
        // 120 bytes, the same for every object here since each has three vertices and one face. It
        // is fatal because the reads below go as far as byte 40.
        ASSERT_EQ(mesh->size(), 24u + 24 * 3 + 24);
        // The header holds the name's first nine bytes, blank-filled, and
        // the mesh is this object's: its second vertex lies `size` from the first.
        std::string stored = names[i].substr(0, 9);
        // Fills up with blanks: the empty name becomes nine of them, and "trail " gets three more
        // behind its own.
        stored.resize(9, ' ');
        EXPECT_EQ(mesh->substr(1, 9), stored);
        // memcpy reads the four bytes without asking for an aligned address. They are taken in the
        // byte order of the host, so the check holds where that is also the order of the file.
        std::int32_t x0 = 0;
        std::int32_t x1 = 0;
        std::memcpy(&x0, mesh->data() + 24, 4);
        std::memcpy(&x1, mesh->data() + 36, 4);
        // The difference is compared and not the coordinates themselves, so the test makes no
        // demand on where the mesh is placed. For the third object, i = 2, it must be 30.
        EXPECT_EQ(x1 - x0, 10 * static_cast<int>(i + 1));
    }
}

TEST(E2EOptions, ShortHelpIsTheLongOne) {
    TempDir dir;
    // Both spellings run in an empty folder, so neither needs a scene file.
    const ProcessResult help = run_polyfold({"--help"}, dir.path(), "");
    const ProcessResult h = run_polyfold({"-h"}, dir.path(), "");
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);
    // Without this check, two runs that print nothing would count as equal.
    EXPECT_FALSE(h.out.empty());
    const ProcessResult v = run_polyfold({"-V"}, dir.path(), "");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, run_polyfold({"--version"}, dir.path(), "").out);
}

}  // namespace
}  // namespace polyfold::e2e
