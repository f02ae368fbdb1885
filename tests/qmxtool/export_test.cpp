// qmxtool export: OBJ, PLY and GLB files that real readers open (assimp,
// with -r so that it keeps every vertex as stored), with the counts of the
// .qmx file and its normals as unit vectors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

using Vec = std::vector<float>;

// Two triangles of a square, each with vertices of its own, so positions
// repeat (1 = 3, 2 = 5), and a seventh vertex at the first one's place that
// no face uses. Vertex normals 3, 5 and 6 are (0, 0, 0): 3 and 5 take the
// normal of face 1, their first face with one, (0, 150, 200) -> (0, 0.6,
// 0.8); 6 has no face and gets (0, 0, 1).
qmx::Mesh repeated_square() {
    // The arrays are positions, vertex normals, faces and face normals, in that order. The name
    // has twelve characters, of which the file keeps nine, so exports show "Split Squ".
    return make_mesh(
        "Split Square",
        {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
        {{0, 0, 256}, {0, 0, 256}, {0, 0, 256}, {0, 0, 0}, {0, 0, 256}, {0, 0, 0}, {0, 0, 0}},
        {{0, 1, 2}, {3, 4, 5}}, {{0, 0, 256}, {0, 150, 200}});
}

// One normal for each stored vertex. Face 1's (0, 150, 200) has length 250, which gives 150 / 250
// = 0.6 and 200 / 250 = 0.8. Vertex 4 belongs to that face too but keeps its own normal, so the
// face's is used only where the vertex has none.
const std::vector<Vec> kExpectedNormals = {{0, 0, 1}, {0, 0, 1},       {0, 0, 1}, {0, 0.6f, 0.8f},
                                           {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 1}};

// Both arrays must be cleared: with only the vertex normals at zero, the export would still fill
// them in from the faces.
qmx::Mesh without_normals() {
    qmx::Mesh m = repeated_square();
    // The list holds pointers, so the loop changes the arrays of m itself and not copies.
    for (auto* array : {&m.vertex_normals, &m.face_normals}) {
        for (qmx::Triple& t : *array) {
            t = {0, 0, 0};
        }
    }
    return m;
}

// A wrong count ends this helper before it indexes past an array, but the calling test goes on.
// The tolerance allows for rounding, as 0.6 and 0.8 have no exact float.
void expect_normals(const std::vector<Vec>& got, const std::vector<Vec>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[i][k], expected[i][k], 1e-6) << "normal " << i;
        }
    }
}

// Gives the rest of each line that begins with the keyword, in file order. A space at the
// keyword's end matters: "v " leaves out the "vn " lines, which "v" alone would also match.
std::vector<std::string> lines_starting(const std::string& text, const std::string& keyword) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test that does not scan the line.
        if (line.rfind(keyword, 0) == 0) {
            found.push_back(line.substr(keyword.size()));
        }
    }
    return found;
}

std::vector<Vec> parse_vectors(const std::vector<std::string>& lines) {
    std::vector<Vec> out;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        // Starts as three zeros, so a line with too few numbers gives zeros in the missing places.
        Vec v(3);
        in >> v[0] >> v[1] >> v[2];
        out.push_back(v);
    }
    return out;
}

// Puts the four bytes together lowest first, whatever the machine's own order, then copies the
// bits into a float. 100.0f is stored as 00 00 C8 42. Without the cast to unsigned char, C8 could
// be taken as negative and its sign bits would spoil the byte above. The caller must make sure
// that at + 4 does not pass the end.
float float_at(const std::string& bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Reads the bytes as float_at does, but keeps them as an integer.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return v;
}

// GoogleTest builds a new fixture for each test, so each starts with a folder holding only these
// two files and cannot see another test's output.
class QmxtoolExport : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("square.qmx", mesh_bytes(repeated_square()));
        dir_.write("bare.qmx", mesh_bytes(without_normals()));
    }
    // Runs an export that must succeed without printing anything, and gives the output file's
    // bytes. The checks are not fatal: a missing file comes back as an empty string, and the
    // caller's own checks then fail on it.
    std::string exported(const std::string& input, const std::string& output) {
        const ProcessResult r = run_qmxtool({"export", input, output}, dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        return dir_.read(output).value_or("");
    }
    TempDir dir_;
};

TEST_F(QmxtoolExport, ObjHasEveryStoredVertexAndUnitNormals) {
    const std::string obj = exported("square.qmx", "square.obj");
    EXPECT_EQ(lines_starting(obj, "o "), std::vector<std::string>{"Split Squ"});
    EXPECT_EQ(lines_starting(obj, "v "),
              (std::vector<std::string>{"0 0 0", "100 0 0", "0 100 0", "100 0 0", "100 100 0",
                                        "0 100 0", "0 0 0"}));
    expect_normals(parse_vectors(lines_starting(obj, "vn ")), kExpectedNormals);
    // OBJ counts from 1, so face (0, 1, 2) is written as 1, 2, 3. The empty place between the
    // slashes is the texture coordinate, and each corner's normal has the same number as its
    // vertex.
    EXPECT_EQ(lines_starting(obj, "f "),
              (std::vector<std::string>{"1//1 2//2 3//3", "4//4 5//5 6//6"}));
    // assimp's OBJ importer makes a vertex of every face corner.
    const AssimpCounts c = assimp_counts(dir_.file("square.obj"));
    EXPECT_EQ(c.faces, 2) << c.output;
    // Two faces of three corners make 6, so this count says nothing about the unused seventh
    // vertex; the "v " lines above prove that it was written.
    EXPECT_EQ(c.vertices, 6) << c.output;

    const std::string bare = exported("bare.qmx", "bare.obj");
    // Searched without the trailing space, so that a bare "vn" line would be found too.
    EXPECT_TRUE(lines_starting(bare, "vn").empty());
    EXPECT_EQ(lines_starting(bare, "f "), (std::vector<std::string>{"1 2 3", "4 5 6"}));
    EXPECT_EQ(lines_starting(bare, "v ").size(), 7u);
    EXPECT_EQ(assimp_counts(dir_.file("bare.obj")).faces, 2);
}

// Every number of an OBJ file is the text of printf's "%.9g" of the float
// it stands for: integers at the ends of the 32-bit range and beyond 10^9
// (exponents), negative ones, and unit normals of lopsided and zero vectors.
TEST_F(QmxtoolExport, ObjNumbersAreTheTextOfNineSignificantDigits) {
    // A float holds 24 significant bits, so several of these must round: -16777217 is one past
    // 2^24 and becomes -16777216, and 999999999 becomes 1000000000. -999999936 is a multiple of 64
    // and stays exact.
    const std::vector<qmx::Triple> positions = {{INT32_MIN, INT32_MAX, 0},
                                                {-999999936, 999999999, 1000000000},
                                                {123456789, -16777217, 33554433},
                                                {-1, 1, -5000}};
    dir_.write("wide.qmx",
               mesh_bytes(make_mesh("Wide", positions,
                                    {{INT32_MIN, 0, 1}, {1, 2, 3}, {0, 0, 0}, {-7, 0, 0}},
                                    {{0, 1, 2}, {1, 2, 3}}, {{1, 1000000, -3}, {0, 0, 0}})));
    const std::string obj = exported("wide.qmx", "wide.obj");
    const std::vector<std::string> v = lines_starting(obj, "v ");
    const std::vector<std::string> vn = lines_starting(obj, "vn ");
    ASSERT_EQ(v.size(), positions.size());
    ASSERT_EQ(vn.size(), positions.size());
    // With nine digits, "%.9g" changes to an exponent once the value reaches 10^9: 1000000000
    // gives "1e+09", while -999999936 is still written out in full.
    const auto g9 = [](float f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        return std::string(text);
    };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const qmx::Triple& p = positions[i];
        EXPECT_EQ(v[i], g9(static_cast<float>(p.x)) + " " + g9(static_cast<float>(p.y)) + " " +
                            g9(static_cast<float>(p.z)));
        std::istringstream in(vn[i]);
        std::string text;
        for (int k = 0; k < 3 && in >> text; ++k) {
            // Nine significant digits are enough to recover a float exactly, so reading the text
            // and printing it again must give the same text. This checks the form of the number
            // without working out the normal here.
            EXPECT_EQ(text, g9(std::strtof(text.c_str(), nullptr))) << "normal " << i;
        }
    }
    // Fixed texts, so that the expectations do not rest on g9 alone.
    EXPECT_EQ(v[0], "-2.14748365e+09 2.14748365e+09 0");
    EXPECT_EQ(v[1], "-999999936 1e+09 1e+09");
    EXPECT_EQ(v[2], "123456792 -16777216 33554432");
    // (-7, 0, 0) divided by its length 7; the zeros must also come out without a minus sign.
    EXPECT_EQ(vn[3], "-1 0 0");
    EXPECT_EQ(lines_starting(obj, "f "),
              (std::vector<std::string>{"1//1 2//2 3//3", "2//2 3//3 4//4"}));
}

TEST_F(QmxtoolExport, PlyIsBinaryLittleEndianWithEveryVertex) {
    const std::string ply = exported("square.qmx", "square.ply");
    const std::string end = "end_header\n";
    const std::size_t body = ply.find(end) + end.size();
    // If the marker is missing, find gives npos, and adding the marker's length wraps around.
    // Comparing with the same wrapped sum still detects that.
    ASSERT_NE(body, std::string::npos + end.size());
    const std::string header = ply.substr(0, body);
    EXPECT_EQ(header.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u) << header;
    EXPECT_NE(header.find("element vertex 7\nproperty float x\nproperty float y\nproperty float "
                          "z\nproperty float nx\nproperty float ny\nproperty float nz\n"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("element face 2\nproperty list uchar int vertex_indices\n"),
              std::string::npos);
    // A vertex is six floats, 24 bytes; a face is one count byte and three 4-byte indices, 13
    // bytes. The body is thus 168 + 26 = 194 bytes. The check is fatal because the reads below
    // rely on that length.
    ASSERT_EQ(ply.size(), body + 7 * 24 + 2 * 13);
    std::vector<Vec> normals;
    for (std::size_t v = 0; v < 7; ++v) {
        const std::size_t at = body + v * 24;
        normals.push_back({float_at(ply, at + 12), float_at(ply, at + 16), float_at(ply, at + 20)});
    }
    expect_normals(normals, kExpectedNormals);
    EXPECT_EQ(float_at(ply, body + 4 * 24), 100.0f);  // vertex 4 is (100, 100, 0)
    EXPECT_EQ(float_at(ply, body + 4 * 24 + 4), 100.0f);
    const std::size_t faces = body + 7 * 24;
    // Face 1 starts 13 bytes after face 0. Its count byte is followed by the indices at 1, 5 and
    // 9, so the two checks below read the first and last of (3, 4, 5).
    EXPECT_EQ(ply[faces + 13], 3);
    EXPECT_EQ(u32_at(ply, faces + 13 + 1), 3u);
    EXPECT_EQ(u32_at(ply, faces + 13 + 9), 5u);

    const AssimpCounts c = assimp_counts(dir_.file("square.ply"));
    // Faces in PLY refer to shared vertices, so here the unused seventh one is counted, unlike in
    // OBJ.
    EXPECT_EQ(c.vertices, 7) << c.output;
    EXPECT_EQ(c.faces, 2) << c.output;

    const std::string bare = exported("bare.qmx", "bare.ply");
    EXPECT_EQ(bare.find("property float nx"), std::string::npos);
    // Without normals a vertex shrinks to three floats, 12 bytes, so the body is 84 + 26 = 110
    // bytes.
    EXPECT_EQ(bare.size(), bare.find(end) + end.size() + 7 * 12 + 2 * 13);
    EXPECT_EQ(assimp_counts(dir_.file("bare.ply")).vertices, 7);
}

// The JSON chunk's buffer, views and accessors must describe the binary
// chunk exactly, as a viewer reads them.
void expect_consistent_glb(const Glb& glb, std::size_t file_size, std::size_t vertices,
                           std::size_t faces, bool normals) {
    // Fatal, because the JSON text of a file that could not be split is not worth parsing.
    ASSERT_TRUE(glb.ok) << glb.error;
    EXPECT_EQ(glb.declared_length, file_size);
    const nlohmann::json j = nlohmann::json::parse(glb.json);
    EXPECT_EQ(j["asset"]["version"], "2.0");
    ASSERT_EQ(j["buffers"].size(), 1u);
    const std::size_t length = j["buffers"][0]["byteLength"];
    // In a GLB file, a buffer without a uri is the one held in the binary chunk.
    EXPECT_FALSE(j["buffers"][0].contains("uri"));
    EXPECT_LE(length, glb.bin.size());
    // Were the length greater than the chunk, this unsigned difference would wrap to a huge number
    // and fail as well.
    EXPECT_LT(glb.bin.size() - length, 4u);  // at most the padding to four bytes
    for (const auto& view : j["bufferViews"]) {
        // glTF lets a view leave out byteOffset when it is 0, hence the default.
        EXPECT_LE(view.value("byteOffset", 0u) + view["byteLength"].get<std::size_t>(), length);
    }
    const auto& primitive = j["meshes"][0]["primitives"][0];
    // Mode 4 means separate triangles in glTF, three indices for each face.
    EXPECT_EQ(primitive["mode"], 4);
    // Checks that an accessor fills its view exactly, with no gaps and no sharing, and returns a
    // copy of it for further checks. Seven positions of three 4-byte floats need a view of 7 * 4 *
    // 3 = 84 bytes; the six indices need 6 * 4 * 1 = 24.
    const auto accessor_bytes = [&](int index, std::size_t component_bytes, std::size_t parts) {
        const auto& a = j["accessors"][index];
        const auto& view = j["bufferViews"][a["bufferView"].get<int>()];
        EXPECT_EQ(a["count"].get<std::size_t>() * component_bytes * parts,
                  view["byteLength"].get<std::size_t>());
        return a;
    };
    const auto position = accessor_bytes(primitive["attributes"]["POSITION"], 4, 3);
    EXPECT_EQ(position["count"], vertices);
    // 5126 is glTF's code for a 32-bit float, and 5125 below is the one for an unsigned 32-bit
    // integer.
    EXPECT_EQ(position["componentType"], 5126);
    // glTF requires these bounds for positions. The values are those of the square, so this helper
    // fits only meshes with the same extent.
    EXPECT_EQ(position["min"], nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(position["max"], nlohmann::json::array({100.0, 100.0, 0.0}));
    const auto indices = accessor_bytes(primitive["indices"], 4, 1);
    EXPECT_EQ(indices["count"], 3 * faces);
    EXPECT_EQ(indices["componentType"], 5125);
    // Works both ways: an attribute that is present when no normals are expected fails too.
    EXPECT_EQ(primitive["attributes"].contains("NORMAL"), normals);
    if (normals) {
        const auto normal = accessor_bytes(primitive["attributes"]["NORMAL"], 4, 3);
        EXPECT_EQ(normal["count"], vertices);
        const std::size_t at = j["bufferViews"][normal["bufferView"].get<int>()]["byteOffset"];
        std::vector<Vec> got;
        for (std::size_t v = 0; v < vertices; ++v) {
            // Each normal takes 12 bytes with nothing between, as the view's length check above
            // has established.
            got.push_back({float_at(glb.bin, at + 12 * v), float_at(glb.bin, at + 12 * v + 4),
                           float_at(glb.bin, at + 12 * v + 8)});
        }
        expect_normals(got, kExpectedNormals);
    }
}

TEST_F(QmxtoolExport, GlbDescribesItsBufferExactlyAndOpensInAssimp) {
    const std::string glb = exported("square.qmx", "square.glb");
    expect_consistent_glb(split_glb(glb), glb.size(), 7, 2, true);
    EXPECT_EQ(nlohmann::json::parse(split_glb(glb).json)["nodes"][0]["name"], "Split Squ");
    const AssimpCounts c = assimp_counts(dir_.file("square.glb"));
    EXPECT_EQ(c.vertices, 7) << c.output;
    EXPECT_EQ(c.faces, 2) << c.output;

    // Without normals the file has no NORMAL attribute, which glTF allows
    // (viewers shade such a mesh flat).
    const std::string bare = exported("bare.qmx", "BARE.GLB");
    // The output name in capitals also shows that the extension is matched whatever its case.
    expect_consistent_glb(split_glb(bare), bare.size(), 7, 2, false);
    EXPECT_EQ(assimp_counts(dir_.file("BARE.GLB")).faces, 2);
}

TEST_F(QmxtoolExport, AMeshOfNothingIsStillAValidGlb) {
    dir_.write("nothing.qmx", mesh_bytes(make_mesh("Nothing", {}, {}, {}, {})));
    const std::string bytes = exported("nothing.qmx", "nothing.glb");
    const Glb glb = split_glb(bytes);
    ASSERT_TRUE(glb.ok) << glb.error;
    // A glTF buffer must hold at least one byte, so a mesh of nothing has no buffer to declare and
    // no binary data.
    EXPECT_TRUE(glb.bin.empty());
    const nlohmann::json j = nlohmann::json::parse(glb.json);
    ASSERT_EQ(j["scenes"].size(), 1u);
    // The scene has nothing to list but must still be a JSON object; null or an empty array would
    // not be valid glTF.
    EXPECT_TRUE(j["scenes"][0].is_object()) << glb.json;
    EXPECT_FALSE(j.contains("buffers"));
    EXPECT_EQ(assimp_counts(dir_.file("nothing.glb")).vertices, 0);
}

TEST_F(QmxtoolExport, TheSampleObjectsKeepTheirCountsInEveryFormat) {
    for (const char* name : {"Box01", "Pyramid", "Front Wall"}) {
        // A folder for each sample, so an "out" file from one cannot be mistaken for the next
        // one's.
        TempDir dir;
        std::string file = name;
        // Converting comes first because it also leaves the .qmx file in the folder for the
        // exports below; the bytes are needed only until they have been read.
        const qmx::ReadResult r = [&] {
            const std::string bytes = convert_sample(dir, name);
            return qmx::read_qmx(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }();
        ASSERT_TRUE(r.consistent());
        // The converted file's name has no spaces: "Front Wall" is found as FrontWall.qmx.
        file.erase(std::remove(file.begin(), file.end(), ' '), file.end());
        for (const char* ext : {".obj", ".ply", ".glb"}) {
            const ProcessResult e =
                run_qmxtool({"export", file + ".qmx", "out" + std::string(ext)}, dir.path());
            ASSERT_EQ(e.status, 0) << e.err;
            const AssimpCounts c = assimp_counts(dir.file("out" + std::string(ext)));
            EXPECT_EQ(c.faces, static_cast<long>(r.mesh.faces.size())) << name << ext;
            // assimp counts corners for OBJ, three to a face, and stored vertices for the other
            // two formats.
            const long vertices = std::string(ext) == ".obj"
                                      ? 3 * static_cast<long>(r.mesh.faces.size())
                                      : static_cast<long>(r.mesh.positions.size());
            EXPECT_EQ(c.vertices, vertices) << name << ext << "\n" << c.output;
        }
    }
}

TEST_F(QmxtoolExport, RefusesWhatItCannotWriteAndLeavesFilesAsTheyWere) {
    dir_.write("keep.obj", "old");
    // Status 1 goes with a request that is refused or an input that cannot be read, status 2 with
    // an output that cannot be created. The name "obj" has no dot, so it counts as having no
    // extension.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"export", "square.qmx", "square.stl"},
         1,
         "qmxtool: square.stl: the extension chooses the format: .obj, .ply or .glb\n"},
        {{"export", "square.qmx", "obj"},
         1,
         "qmxtool: obj: the extension chooses the format: .obj, .ply or .glb\n"},
        {{"export", "bad.qmx", "keep.obj"},
         1,
         "qmxtool: bad.qmx: cannot read the file: No such file or directory\n"},
        {{"export", "square.qmx", "no/such/folder.obj"},
         2,
         "qmxtool: Runtime error 2: No such file or directory (creating no/such/folder.obj)\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run_qmxtool(c.args, dir_.path());
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // The case with the missing input names this file as its output, so the old text shows that a
    // failed read leaves an existing output alone.
    EXPECT_EQ(dir_.read("keep.obj"), "old");
    // Nothing half-written is left behind.
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"bare.qmx", "keep.obj", "square.qmx"}));

    // An output that is the input itself, by another name, is refused too.
    ASSERT_EQ(::link(dir_.file("square.qmx").c_str(), dir_.file("same.obj").c_str()), 0);
    // The hard link gives one file two names, so comparing paths would not show that they are the
    // same. It is made after the folder listing above, which would otherwise include it.
    const std::string before = dir_.read("square.qmx").value_or("");
    const ProcessResult same = run_qmxtool({"export", "square.qmx", "same.obj"}, dir_.path());
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "qmxtool: same.obj: is the input file itself; it is left as it is\n");
    // Read through the input's name: as both names share one content, writing to same.obj would
    // have changed it here.
    EXPECT_EQ(dir_.read("square.qmx"), before);
}

}  // namespace
}  // namespace polyfold::qmxtool_test
