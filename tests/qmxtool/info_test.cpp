// qmxtool info on the files polyfold makes of the sample scene, on broken
// copies of them, and on inputs that are no .qmx file at all.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <ostream>
#include <string>

#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

TEST(QmxtoolInfo, ShowsTheSampleBoxAsStoredWithItsFigures) {
    TempDir dir;
    convert_sample(dir, "Box01");
    const ProcessResult r = run_qmxtool({"info", "Box01.qmx"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "file             Box01.qmx\n"
              "name length      10\n"
              "name             \"Box01    \" (42 6F 78 30 31 20 20 20 20)\n"
              "constant         14\n"
              "vertices         8 declared\n"
              "faces            12 declared\n"
              "eye_distance     256\n"
              "z_offset         512\n"
              "size             504 bytes = 24 + 24 x (8 + 12), as the header's counts give\n"
              "bounding box     x -50..50, y -50..50, z -50..50\n"
              "mean position    0, 0, 0\n"
              "face indices     0..7\n"
              "degenerate faces 0\n"
              "unused vertices  0\n"
              "face normals     length min 256, max 256, mean 256; 0 of 12 are (0, 0, 0)\n"
              "vertex normals   length min 256.34, max 256.38, mean 256.37; 0 of 8 are (0, 0, "
              "0)\n");
}

TEST(QmxtoolInfo, AWallWithoutNormalsAndOtherViewingNumbers) {
    TempDir dir;
    // normal_size 100, eye_distance -1, z_offset $10 (16), scale 3.
    convert_sample(dir, "Front Wall", false, {"100", "-1", "$10", "3"});
    const ProcessResult r = run_qmxtool({"info", "FrontWall.qmx"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The name of exactly ten characters keeps nine; the wall's corners
    // -200/3 = -66 and 200/3 = 66, -10/3 = -3 and 150/3 = 50 move by their
    // truncated mean (0, 23, 0), which leaves a mean of 0.5 in y.
    for (const char* line : {
             "name length      10\n",
             "name             \"Front Wal\" (46 72 6F 6E 74 20 57 61 6C)\n",
             "eye_distance     -1\n",
             "z_offset         16\n",
             "bounding box     x -66..66, y -26..27, z 0..0\n",
             "mean position    0, 0.5, 0\n",
             "face normals     no normals (all 2 are (0, 0, 0))\n",
             "vertex normals   no normals (all 4 are (0, 0, 0))\n",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
    }
}

TEST(QmxtoolInfo, JsonHoldsTheSameForScripts) {
    TempDir dir;
    convert_sample(dir, "Pyramid");
    const ProcessResult r = run_qmxtool({"info", "--json", "Pyramid.qmx"}, dir.path());
    EXPECT_EQ(r.status, 0);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], "Pyramid.qmx");
    EXPECT_EQ(j["consistent"], true);
    EXPECT_EQ(j["size"], 288);
    EXPECT_EQ(j["layout_size"], 288);
    EXPECT_EQ(j["header"]["name"], "Pyramid  ");
    EXPECT_EQ(j["header"]["name_hex"], "507972616D69642020");
    EXPECT_EQ(j["header"]["name_length"], 10);
    EXPECT_EQ(j["header"]["constant"], 14);
    EXPECT_EQ(j["header"]["vertex_count"], 5);
    EXPECT_EQ(j["header"]["face_count"], 6);
    const nlohmann::json& g = j["geometry"];
    // z: 0, 0, 0, 0, 75 truncated; the mean 15 moves them to -15..60.
    EXPECT_EQ(g["bounding_box"]["min"], nlohmann::json::array({-50, -50, -15}));
    EXPECT_EQ(g["bounding_box"]["max"], nlohmann::json::array({50, 50, 60}));
    EXPECT_EQ(g["face_index_range"], nlohmann::json::array({0, 4}));
    EXPECT_EQ(g["unused_vertices"], 0);
    EXPECT_EQ(g["face_normals"]["zero"], 0);
    EXPECT_NEAR(g["face_normals"]["lengths"]["mean"].get<double>(), 256.0, 0.5);
    EXPECT_EQ(j["problems"], nlohmann::json::array());
}

// Several files: a block each, an empty line between them, and a file that
// is no .qmx says so before anything else is said of it.
TEST(QmxtoolInfo, SeveralFilesGiveABlockOrAJsonLineEach) {
    TempDir dir;
    convert_sample(dir, "Box01");
    dir.write("notes.txt", "hello, this is no mesh at all\n");
    const ProcessResult one = run_qmxtool({"info", "scene.qmx"}, dir.path());
    ASSERT_EQ(one.status, 0);

    const ProcessResult two = run_qmxtool({"info", "scene.qmx", "notes.txt"}, dir.path());
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out.substr(0, one.out.size() + 1), one.out + "\n");
    EXPECT_NE(two.out.find("file             notes.txt\n", one.out.size()), std::string::npos)
        << two.out;
    EXPECT_EQ(two.err.rfind("qmxtool: notes.txt: not a .qmx file: the constant is ", 0), 0u)
        << two.err;

    const ProcessResult json =
        run_qmxtool({"info", "--json", "scene.qmx", "notes.txt", "scene.qmx"}, dir.path());
    EXPECT_EQ(json.status, 1);
    std::vector<nlohmann::json> objects;
    for (std::size_t at = 0; at < json.out.size();) {
        const std::size_t end = json.out.find('\n', at);
        objects.push_back(nlohmann::json::parse(json.out.substr(at, end - at)));
        at = end + 1;
    }
    ASSERT_EQ(objects.size(), 3u) << json.out;
    EXPECT_EQ(objects[0]["consistent"], true);
    EXPECT_EQ(objects[1]["consistent"], false);
    EXPECT_EQ(objects[2], objects[0]);
}

TEST(QmxtoolInfo, NamesShowThroughTheScreensGlyphsAndCountsDegenerateAndUnusedApart) {
    TempDir dir;
    // Name bytes 0x01 and 0x82 are the CP437 glyphs U+263A and U+00E9. Face 1
    // repeats a vertex (zero cross product) and keeps a stored normal; the
    // fourth vertex is named by no face, its normal is (0, 0, 0).
    qmx::Mesh m = make_mesh("\x01\x82x", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 5}},
                            {{0, 0, 7}, {0, 0, 7}, {0, 0, 7}, {0, 0, 0}}, {{0, 1, 2}, {0, 1, 1}},
                            {{0, 0, 100}, {0, 3, 4}});
    dir.write("odd.qmx", mesh_bytes(m));
    const ProcessResult r = run_qmxtool({"info", "odd.qmx"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {
             "name             \"\xE2\x98\xBA\xC3\xA9x      \" (01 82 78 20 20 20 20 20 20)\n",
             "degenerate faces 1\n",
             "unused vertices  1\n",
             "face normals     length min 5, max 100, mean 52.5; 0 of 2 are (0, 0, 0)\n",
             "vertex normals   length min 0, max 7, mean 5.25; 1 of 4 is (0, 0, 0)\n",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
    }
    const ProcessResult json = run_qmxtool({"info", "--json", "odd.qmx"}, dir.path());
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["header"]["name"], "\xE2\x98\xBA\xC3\xA9x      ");
    EXPECT_EQ(j["header"]["name_hex"], "018278202020202020");
    EXPECT_EQ(j["geometry"]["degenerate_faces"], 1);
    EXPECT_EQ(j["geometry"]["vertex_normals"]["zero"], 1);
}

TEST(QmxtoolInfo, AHeaderOfNothingIsConsistentAndBytesBehindItAreNoArrays) {
    TempDir dir;
    const std::string nothing = mesh_bytes(make_mesh("Nothing", {}, {}, {}, {}));
    dir.write("nothing.qmx", nothing);
    const ProcessResult r = run_qmxtool({"info", "nothing.qmx"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"bounding box     none (no vertices)\n", "face indices     none (no faces)\n",
          "face normals     none\n", "vertex normals   none\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
    }
    // 24 bytes more would be one vertex or one face, but the header says none.
    dir.write("more.damaged", nothing + std::string(24, '\0'));
    const ProcessResult more = run_qmxtool({"info", "more.damaged"}, dir.path());
    EXPECT_EQ(more.status, 1);
    EXPECT_EQ(more.err,
              "qmxtool: more.damaged: the file is 48 bytes long, but the header's 0 vertices and 0 "
              "faces make 24 bytes; the size fits one vertex or face\n");
    EXPECT_EQ(more.out.find("bounding box"), std::string::npos) << more.out;
    const nlohmann::json j =
        nlohmann::json::parse(run_qmxtool({"info", "--json", "more.damaged"}, dir.path()).out);
    EXPECT_EQ(j["geometry"], nullptr);
}

// A damage done to a copy of the sample's Box01 (504 bytes) and the line
// that info gives for it.
struct Damage {
    const char* label;
    void (*apply)(std::string&);
    std::string line;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.label;
}

void set32(std::string& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>(u >> (8 * i));
    }
}

constexpr std::size_t kBoxFaces = 24 + 24 * 8;

const Damage kDamages[] = {
    {"Empty", [](std::string& b) { b.clear(); },
     "the file is 0 bytes long, shorter than the 24-byte header"},
    {"CutInTheHeader", [](std::string& b) { b.resize(10); },
     "the file is 10 bytes long, shorter than the 24-byte header"},
    {"LastByteMissing", [](std::string& b) { b.pop_back(); },
     "the file is 503 bytes long, but the header's 8 vertices and 12 faces make 504 bytes; no "
     "number of vertices and faces gives that size"},
    {"OneVertexMoreThanDeclared", [](std::string& b) { b.append(24, '\0'); },
     "the file is 528 bytes long, but the header's 8 vertices and 12 faces make 504 bytes; the "
     "size fits 21 vertices and faces together, however they divide"},
    {"DeclaredVerticesChanged", [](std::string& b) { b[12] = 9; },
     "the file is 504 bytes long, but the header's 9 vertices and 12 faces make 528 bytes; the "
     "size fits 20 vertices and faces together, however they divide"},
    {"WrongConstant", [](std::string& b) { b[10] = 15; },
     "not a .qmx file: the constant is 15, not 14"},
    {"IndexPastTheVertices", [](std::string& b) { set32(b, kBoxFaces + 3 * 12, 8); },
     "face 3 is (8, 7, 6): an index outside the vertices 0..7"},
    {"NegativeIndex", [](std::string& b) { set32(b, kBoxFaces + 11 * 12 + 8, -5); },
     "face 11 is (1, 7, -5): an index outside the vertices 0..7"},
};

class QmxtoolBrokenCopy : public ::testing::TestWithParam<Damage> {};

TEST_P(QmxtoolBrokenCopy, InfoSaysWhatIsWrongAndExportAndRenderRefuse) {
    TempDir dir;
    std::string bytes = convert_sample(dir, "Box01");
    ASSERT_EQ(bytes.size(), 504u);
    GetParam().apply(bytes);
    dir.write("broken.damaged", bytes);
    const std::string line = "qmxtool: broken.damaged: " + GetParam().line + "\n";

    const ProcessResult info = run_qmxtool({"info", "broken.damaged"}, dir.path());
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err, line);
    EXPECT_NE(info.out.find("file             broken.damaged\n"), std::string::npos) << info.out;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "broken.damaged", "out.glb"},
          std::vector<std::string>{"render", "broken.damaged", "out.png"}}) {
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, line) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_FALSE(dir.exists("out.glb"));
    EXPECT_FALSE(dir.exists("out.png"));
}

INSTANTIATE_TEST_SUITE_P(Table, QmxtoolBrokenCopy, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(QmxtoolInfo, EveryProblemHasItsLineAndManyBadFacesAreSummed) {
    TempDir dir;
    std::string bytes = convert_sample(dir, "Box01");
    bytes[10] = 0;
    for (std::size_t face = 0; face < 12; ++face) {
        set32(bytes, kBoxFaces + face * 12, 100 + static_cast<std::int32_t>(face));
    }
    dir.write("bad.damaged", bytes);
    const ProcessResult r = run_qmxtool({"info", "bad.damaged"}, dir.path());
    EXPECT_EQ(r.status, 1);
    std::string expected = "qmxtool: bad.damaged: not a .qmx file: the constant is 0, not 14\n";
    const char* faces[] = {"(100, 2, 3)", "(101, 3, 1)", "(102, 5, 7)", "(103, 7, 6)",
                           "(104, 1, 5)", "(105, 5, 4)", "(106, 6, 7)", "(107, 7, 3)",
                           "(108, 4, 6)", "(109, 6, 2)"};
    for (std::size_t i = 0; i < 10; ++i) {
        expected += "qmxtool: bad.damaged: face " + std::to_string(i) + " is " + faces[i] +
                    ": an index outside the vertices 0..7\n";
    }
    expected += "qmxtool: bad.damaged: 2 more faces have an index outside the vertices\n";
    EXPECT_EQ(r.err, expected);

    // The JSON object lists them all.
    const ProcessResult json = run_qmxtool({"info", "--json", "bad.damaged"}, dir.path());
    EXPECT_EQ(json.status, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["consistent"], false);
    ASSERT_EQ(j["problems"].size(), 13u);
    EXPECT_EQ(j["problems"][0]["kind"], "wrong_constant");
    EXPECT_EQ(j["problems"][12]["kind"], "face_index");
    EXPECT_EQ(j["problems"][12]["face"], 11);
    EXPECT_EQ(j["problems"][12]["indices"], nlohmann::json::array({111, 7, 5}));
}

TEST(QmxtoolInfo, SizeProblemsInJsonSayWhatTheSizeImplies) {
    TempDir dir;
    std::string bytes = convert_sample(dir, "Box01");
    bytes.append(48, '\0');
    dir.write("long.qmx", bytes);
    const ProcessResult r = run_qmxtool({"info", "--json", "long.qmx"}, dir.path());
    EXPECT_EQ(r.status, 1);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["size"], 552);
    EXPECT_EQ(j["layout_size"], 504);
    EXPECT_EQ(j["geometry"], nullptr);
    ASSERT_EQ(j["problems"].size(), 1u);
    EXPECT_EQ(j["problems"][0]["kind"], "size_mismatch");
    EXPECT_EQ(j["problems"][0]["implied_vertices_and_faces"], 22);
}

// The report, the help and the version are the product of their command:
// when standard output cannot take them, the command ends with the runtime
// error of a full disk; when its reader has gone, quietly.
TEST(QmxtoolInfo, StandardOutputThatCannotBeWrittenEndsTheCommand) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempDir dir;
    convert_sample(dir, "Box01");
    const std::vector<std::vector<std::string>> commands = {{"info", "Box01.qmx"},
                                                            {"info", "--json", "Box01.qmx"},
                                                            {"--help"},
                                                            {"--version"},
                                                            {"info", "--help"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.back());
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", QMXTOOL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        e2e::ProcessOptions options;
        options.dir = dir.path();
        const ProcessResult full = e2e::run_process(argv, options);
        EXPECT_EQ(full.signal, 0);
        EXPECT_EQ(full.status, 101);
        EXPECT_EQ(full.err, "qmxtool: Runtime error 101: disk full (writing standard output)\n");

        argv.erase(argv.begin(), argv.begin() + 3);
        options.output_reader_gone = true;
        const ProcessResult gone = e2e::run_process(argv, options);
        EXPECT_EQ(gone.err, "");
        EXPECT_TRUE(gone.status == 141 || (gone.status == -1 && gone.signal == SIGPIPE))
            << gone.status << " " << gone.signal;
    }
}

// Inputs that are no .qmx file: every command gives one line and status 1.
TEST(QmxtoolBadInput, OneLineAndStatusOneForEveryCommand) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder.qmx").c_str(), 0755), 0);
    dir.write("empty.qmx", "");
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"missing.qmx", "cannot read the file: No such file or directory"},
        {"folder.qmx", "cannot read the file: it is a directory"},
        {"empty.qmx", "the file is 0 bytes long, shorter than the 24-byte header"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", c.file},
              std::vector<std::string>{"info", "--json", c.file},
              std::vector<std::string>{"export", c.file, "out.obj"},
              std::vector<std::string>{"render", c.file, "out.png"}}) {
            const ProcessResult r = run_qmxtool(args, dir.path());
            EXPECT_EQ(r.signal, 0) << c.file << " " << args[0];
            EXPECT_EQ(r.status, 1) << c.file << " " << args[0];
            EXPECT_EQ(r.err, "qmxtool: " + c.file + ": " + c.message + "\n") << args[0];
        }
    }
    EXPECT_EQ(run_qmxtool({"info", "missing.qmx"}, dir.path()).out, "");
    EXPECT_FALSE(dir.exists("out.obj"));
    EXPECT_FALSE(dir.exists("out.png"));
}

TEST(QmxtoolCommandLine, UsageErrorsAreOneLineAndHelpIsThereForEveryCommand) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string err;
    } errors[] = {
        {{}, "qmxtool: A subcommand is required (see qmxtool --help)\n"},
        {{"check", "x.qmx"},
#ifdef QMXTOOL_IMPORT
         "qmxtool: there is no command check; the commands are info, export, render and import "
         "(see qmxtool --help)\n"},
#else
         "qmxtool: there is no command check; the commands are info, export and render (see "
         "qmxtool --help)\n"},
#endif
        {{"info"}, "qmxtool: FILE is required (see qmxtool info --help)\n"},
        {{"export", "a.qmx"}, "qmxtool: OUT is required (see qmxtool export --help)\n"},
        {{"render", "a.qmx", "a.png", "--size", "640"},
         "qmxtool: --size: WIDTHxHEIGHT wanted, for example 640x480, not 640 (see qmxtool "
         "render --help)\n"},
        {{"render", "a.qmx", "a.png", "--size", "0x10"},
         "qmxtool: --size: each side must be from 1 to 8192 (see qmxtool render --help)\n"},
        {{"render", "a.qmx", "a.png", "--turn", "nan"},
         "qmxtool: --turn: an angle in degrees is a number, not nan (see qmxtool render "
         "--help)\n"},
    };
    for (const auto& e : errors) {
        const ProcessResult r = run_qmxtool(e.args, dir.path());
        EXPECT_EQ(r.status, 1) << e.err;
        EXPECT_EQ(r.err, e.err);
        EXPECT_EQ(r.out, "");
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"info", "--help"},
          std::vector<std::string>{"export", "--help"},
          std::vector<std::string>{"render", "--help"}}) {
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Usage: qmxtool"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(run_qmxtool({"render", "--help"}, dir.path()).out.find("--size"), std::string::npos);
    EXPECT_EQ(run_qmxtool({"--version"}, dir.path()).out,
              std::string("qmxtool ") + POLYFOLD_VERSION + "\n");
}

}  // namespace
}  // namespace polyfold::qmxtool_test
