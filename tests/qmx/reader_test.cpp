/*
 * Builds small meshes, encodes them to bytes and checks what the reader makes of those bytes, both
 * from memory and from files on disk. The tests start from one tetrahedron of 216 bytes: read
 * whole it must give back each field, and after one damage from a table it must give exactly the
 * listed problems. Encoding the result again and comparing bytes is the common proof that nothing
 * was lost or altered. The file tests add paths that cannot be read, a file far larger than its
 * header says, an endless stream, and files made by the converter's own writer.
 */
#include "qmx/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"
#include "qmx/layout.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The string is built from an iterator range, so zero bytes, which these files are full of, do not
// end it early.
std::string write_bytes(const polyfold::support::TempDir& dir, const std::string& name,
                        const Bytes& bytes) {
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

// A tetrahedron of four vertices and four faces, with normals, as the
// converter would write it.
qmx::Mesh tetrahedron() {
    // The header's counts, the lengths of the four arrays and the size must agree: 4 vertices and
    // 4 faces make 24 + 24 * 8 = 216 bytes. The damage table's offsets and messages rest on these
    // numbers, so a change here means changing them too.
    qmx::Mesh m;
    m.header = qmx::make_header("Tetra", 4, 4, 256, 512);
    m.has_header = true;
    m.positions = {{-10, -10, -10}, {10, -10, 10}, {-10, 10, 10}, {10, 10, -10}};
    m.vertex_normals = {{-148, -148, -148}, {148, -148, 148}, {-148, 148, 148}, {148, 148, -148}};
    m.faces = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    m.face_normals = {{-148, 148, -148}, {148, -148, -148}, {-148, -148, 148}, {148, 148, 148}};
    m.size = qmx::file_size(4, 4);
    return m;
}

qmx::ReadResult read(const Bytes& b) {
    return qmx::read_qmx(b.data(), b.size());
}

TEST(QmxReader, ReadsEveryFieldAndArrayOfAConsistentFile) {
    const qmx::Mesh m = tetrahedron();
    const Bytes bytes = qmx::encode_mesh(m);
    ASSERT_EQ(bytes.size(), 24u + 24u * 8);
    const qmx::ReadResult r = read(bytes);
    EXPECT_TRUE(r.consistent());
    EXPECT_TRUE(r.mesh.has_header);
    EXPECT_EQ(r.mesh.size, bytes.size());
    // The length is 10 although "Tetra" has five letters and only nine characters are stored, so
    // it cannot serve as the count of characters to take from the name.
    EXPECT_EQ(r.mesh.header.name_length, 10);
    EXPECT_EQ(std::string(r.mesh.header.name.data(), 9), "Tetra    ");
    EXPECT_EQ(r.mesh.header.mark, 14);
    EXPECT_EQ(r.mesh.header.vertex_count, 4);
    EXPECT_EQ(r.mesh.header.face_count, 4);
    EXPECT_EQ(r.mesh.header.eye_distance, 256);
    EXPECT_EQ(r.mesh.header.z_offset, 512);
    EXPECT_EQ(r.mesh.positions, m.positions);
    EXPECT_EQ(r.mesh.vertex_normals, m.vertex_normals);
    EXPECT_EQ(r.mesh.faces, m.faces);
    EXPECT_EQ(r.mesh.face_normals, m.face_normals);
    // Encoding the result again covers the whole file at once, including bytes that no check above
    // looks at.
    EXPECT_EQ(qmx::encode_mesh(r.mesh), bytes);
}

// One damage done to the tetrahedron's 216 bytes, and what the reader says.
struct Damage {
    const char* label;
    // A plain function pointer, so the table's lambdas can capture nothing; each changes the
    // encoded bytes in place.
    void (*apply)(Bytes&);
    // Kinds and messages run in parallel, in the order the reader must report them; the test uses
    // one index for both, so they need equal lengths.
    std::vector<qmx::ProblemKind> kinds;
    std::vector<std::string> messages;
    // Whether the reader still fills the arrays: it does for a wrong constant or a bad index, but
    // not when the size disagrees with the header.
    bool arrays_read;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.label;
}

// Overwrites four bytes, lowest first, and never grows the vector, so at + 3 must lie inside it.
// The cast to unsigned keeps the bit pattern of negative values: -1 becomes four bytes of 255, and
// INT32_MIN becomes 0, 0, 0, 128.
void put32(Bytes& b, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

// This is byte 120. The index triples follow one another without their normals between them, so
// index k of face f is at kFaces + 12 * f + 4 * k.
constexpr std::size_t kFaces = 24 + 24 * 4;  // where the tetrahedron's faces start

// The direct byte writes aim at little-endian 16-bit header fields: the constant at 10, the vertex
// count at 12, the face count at 14. Setting byte 11 to 1 therefore gives 14 + 256 = 270. The
// total that a size fits is (size - 24) / 24 when that divides evenly: 240 bytes give 9, while 215
// give none.
const Damage kDamages[] = {
    {"Empty",
     [](Bytes& b) { b.clear(); },
     {qmx::ProblemKind::short_file},
     {"the file is 0 bytes long, shorter than the 24-byte header"},
     false},
    {"OneByte",
     [](Bytes& b) { b.resize(1); },
     {qmx::ProblemKind::short_file},
     {"the file is 1 byte long, shorter than the 24-byte header"},
     false},
    {"CutInTheHeader",
     [](Bytes& b) { b.resize(23); },
     {qmx::ProblemKind::short_file},
     {"the file is 23 bytes long, shorter than the 24-byte header"},
     false},
    {"HeaderAlone",
     [](Bytes& b) { b.resize(24); },
     {qmx::ProblemKind::size_mismatch},
     {"the file is 24 bytes long, but the header's 4 vertices and 4 faces make 216 bytes; the "
      "size fits 0 vertices and faces together, however they divide"},
     false},
    {"LastByteMissing",
     [](Bytes& b) { b.pop_back(); },
     {qmx::ProblemKind::size_mismatch},
     {"the file is 215 bytes long, but the header's 4 vertices and 4 faces make 216 bytes; no "
      "number of vertices and faces gives that size"},
     false},
    {"OneRecordMore",
     [](Bytes& b) { b.insert(b.end(), 24, 0); },
     {qmx::ProblemKind::size_mismatch},
     {"the file is 240 bytes long, but the header's 4 vertices and 4 faces make 216 bytes; the "
      "size fits 9 vertices and faces together, however they divide"},
     false},
    {"DeclaredCountsTooSmall",
     [](Bytes& b) { b[12] = 1, b[14] = 1; },
     {qmx::ProblemKind::size_mismatch},
     {"the file is 216 bytes long, but the header's 1 vertex and 1 face make 72 bytes; the size "
      "fits 8 vertices and faces together, however they divide"},
     false},
    {"WrongConstant",
     [](Bytes& b) { b[10] = 15; },
     {qmx::ProblemKind::wrong_mark},
     {"not a .qmx file: the constant is 15, not 14"},
     true},
    {"WrongConstantAndSize",
     [](Bytes& b) { b[11] = 1, b.resize(100); },
     {qmx::ProblemKind::wrong_mark, qmx::ProblemKind::size_mismatch},
     {"not a .qmx file: the constant is 270, not 14",
      "the file is 100 bytes long, but the header's 4 vertices and 4 faces make 216 bytes; no "
      "number of vertices and faces gives that size"},
     false},
    {"IndexPastTheVertices",
     [](Bytes& b) { put32(b, kFaces + 12 + 8, 4); },
     {qmx::ProblemKind::face_index},
     {"face 1 is (0, 3, 4): an index outside the vertices 0..3"},
     true},
    {"NegativeIndices",
     [](Bytes& b) {
         // Index 0 of face 0, so (0, 1, 2) becomes (-1, 1, 2).
         put32(b, kFaces, -1);
         // Byte 36 starts face 3 and 4 more reach its second index. Faces 1 and 2 stay good in
         // between, so the reader must go on after the first bad face.
         put32(b, kFaces + 36 + 4, INT32_MIN);
     },
     {qmx::ProblemKind::face_index, qmx::ProblemKind::face_index},
     {"face 0 is (-1, 1, 2): an index outside the vertices 0..3",
      "face 3 is (1, -2147483648, 2): an index outside the vertices 0..3"},
     true},
};

class QmxReaderDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(QmxReaderDamage, ListsEveryProblemAndReadsArraysOnlyWhenTheSizeFits) {
    const Damage& d = GetParam();
    Bytes bytes = qmx::encode_mesh(tetrahedron());
    d.apply(bytes);
    const qmx::ReadResult r = read(bytes);
    // Fatal on purpose: the loop below indexes the problems by the expected count and would run
    // past the end if fewer came back.
    ASSERT_EQ(r.problems.size(), d.kinds.size());
    for (std::size_t i = 0; i < d.kinds.size(); ++i) {
        EXPECT_EQ(r.problems[i].kind, d.kinds[i]) << i;
        EXPECT_EQ(r.problems[i].message, d.messages[i]) << i;
    }
    EXPECT_EQ(r.mesh.size, bytes.size());
    // A header counts as read as soon as its 24 bytes are there, even if the rest of the file is
    // missing or wrong.
    EXPECT_EQ(r.mesh.has_header, bytes.size() >= 24);
    EXPECT_EQ(r.mesh.positions.size(), d.arrays_read ? 4u : 0u);
    EXPECT_EQ(r.mesh.faces.size(), d.arrays_read ? 4u : 0u);
    if (d.arrays_read) {
        EXPECT_EQ(qmx::encode_mesh(r.mesh), bytes);  // nothing mended on the way
    }
}

// The labels become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, QmxReaderDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(QmxReader, ProblemsCarryTheirFiguresForPrograms) {
    Bytes bytes = qmx::encode_mesh(tetrahedron());
    // Two records of 24 zero bytes more: 216 + 48 = 264, and (264 - 24) / 24 = 10 vertices and
    // faces together.
    bytes.insert(bytes.end(), 48, 0);
    const qmx::ReadResult size = read(bytes);
    ASSERT_EQ(size.problems.size(), 1u);
    EXPECT_EQ(size.problems[0].size, 264u);
    EXPECT_EQ(size.problems[0].expected_size, 216u);
    EXPECT_TRUE(size.problems[0].has_implied_total);
    EXPECT_EQ(size.problems[0].implied_total, 10u);

    bytes = qmx::encode_mesh(tetrahedron());
    // Third index of face 2, turning (0, 2, 3) into (0, 2, 77).
    put32(bytes, kFaces + 24 + 8, 77);
    const qmx::ReadResult face = read(bytes);
    ASSERT_EQ(face.problems.size(), 1u);
    EXPECT_EQ(face.problems[0].face, 2u);
    // The parentheses around the triple keep the preprocessor from splitting it into macro
    // arguments at its commas.
    EXPECT_EQ(face.problems[0].indices, (qmx::Triple{0, 2, 77}));
}

// With no vertices there is no range of valid indices to print, so even index 0 is wrong and the
// message takes another form.
TEST(QmxReader, FacesWithoutAnyVertexSaySo) {
    qmx::Mesh m;
    m.header = qmx::make_header("Empty", 0, 1, 0, 0);
    m.faces = {{0, 0, 0}};
    m.face_normals = {{0, 0, 0}};
    const qmx::ReadResult r = read(qmx::encode_mesh(m));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].message, "face 0 is (0, 0, 0): there are no vertices");

    m.header = qmx::make_header("Empty", 0, 0, 0, 0);
    m.faces.clear();
    m.face_normals.clear();
    EXPECT_TRUE(read(qmx::encode_mesh(m)).consistent());  // the header alone is a mesh of nothing
}

TEST(QmxReaderFile, ReadsAFileAndSaysWhyOneCannotBeRead) {
    polyfold::support::TempDir dir;
    const Bytes bytes = qmx::encode_mesh(tetrahedron());
    write_bytes(dir, "t.qmx", bytes);
    const qmx::ReadResult r = qmx::read_qmx_file(dir.file("t.qmx"));
    EXPECT_TRUE(r.consistent());
    EXPECT_EQ(qmx::encode_mesh(r.mesh), bytes);

    // The first and last messages end in the system's own error text. The last path goes through
    // t.qmx as if it were a folder, so it needs that file to have been written above.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("missing.qmx"), "cannot read the file: No such file or directory"},
        {dir.path(), "cannot read the file: it is a directory"},
        {dir.file("t.qmx/inner"), "cannot read the file: Not a directory"},
    };
    for (const auto& c : cases) {
        const qmx::ReadResult bad = qmx::read_qmx_file(c.path);
        ASSERT_EQ(bad.problems.size(), 1u) << c.path;
        EXPECT_EQ(bad.problems[0].kind, qmx::ProblemKind::unreadable) << c.path;
        EXPECT_EQ(bad.problems[0].message, c.message) << c.path;
        EXPECT_FALSE(bad.mesh.has_header) << c.path;
    }
}

TEST(QmxReaderFile, AFileLongerThanAnyHeaderAllowsIsReadNoFurtherThanNeeded) {
    polyfold::support::TempDir dir;
    // A sparse file of 5 GB whose header says 4 vertices and 4 faces: its real
    // size is reported, and only the start of it is read.
    Bytes bytes = qmx::encode_mesh(tetrahedron());
    write_bytes(dir, "huge.qmx", bytes);
    // More than 32 bits can hold: a size cut to 32 bits would come out as 1 GB.
    constexpr std::uint64_t kHuge = 5ull << 30;
    // Growing the file this way leaves a hole instead of written data on file systems that support
    // it, so the test needs little disk space.
    fs::resize_file(dir.file("huge.qmx"), kHuge);
    const qmx::ReadResult r = qmx::read_qmx_file(dir.file("huge.qmx"));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].kind, qmx::ProblemKind::size_mismatch);
    EXPECT_EQ(r.problems[0].size, kHuge);
    EXPECT_FALSE(r.problems[0].has_implied_total);  // 5 GB - 24 is no multiple of 24
    EXPECT_EQ(r.mesh.header.vertex_count, 4);

    // A stream without end, such as a device, stops being read past the
    // largest file.
    const qmx::ReadResult endless = qmx::read_qmx_file("/dev/zero");
    // The zeros make a full header whose constant is 0, hence the first problem. The limit in the
    // second is 24 + 24 * (65535 + 65535) = 3145704, the size when both 16-bit counts are at their
    // highest.
    ASSERT_EQ(endless.problems.size(), 2u);
    EXPECT_EQ(endless.problems[0].kind, qmx::ProblemKind::wrong_mark);
    EXPECT_EQ(endless.problems[1].kind, qmx::ProblemKind::too_long);
    EXPECT_EQ(endless.problems[1].message,
              "the file goes on past 3145704 bytes, longer than any header allows");
}

// The converter's writer and the reader agree on every record: a name longer
// than ten characters, the extreme values of the integers, normals.
TEST(QmxReaderRoundTrip, FilesOfTheConverterReadBackToTheirRecords) {
    polyfold::support::TempDir dir;
    dir.write("scene.asc", "scene");
    polyfold::ObjectDirectory objects;
    polyfold::ObjectEntry& e = polyfold::append_entry(objects, "A long object name", 1, 0);
    const std::int32_t values[][3] = {{INT32_MIN, INT32_MAX, 0}, {-1, 1, -65536}, {7, 8, 9}};
    for (const auto& v : values) {
        polyfold::append_vertex(objects, e, v[0], v[1], v[2]);
    }
    // Gives the three vertices -3, -2 and -1, so normals written or read in the wrong order would
    // show.
    std::int32_t n = -3;
    for (polyfold::VertexRecord* v = e.first_vertex; v != nullptr; v = v->next) {
        v->nx = n++, v->ny = INT32_MAX, v->nz = INT32_MIN;
    }
    polyfold::append_face(objects, e, 0, 1, 2);
    // The same corners in reverse, so swapped faces or swapped indices within a face do not
    // compare equal.
    polyfold::append_face(objects, e, 2, 1, 0);
    e.first_face->nx = 100, e.last_face->nz = -100;
    // The counts are set by hand and must match the three vertices and two faces appended above.
    e.VertexCount = 3;
    e.FaceCount = 2;
    polyfold::ConversionSettings settings;
    settings.eye_distance = -1;
    settings.z_offset = INT32_MAX;
    settings.input_path = dir.file("scene.asc");
    settings.output_path = dir.file("scene.qmx");
    ASSERT_EQ(polyfold::write_mesh_file(settings, e.Name, e), polyfold::WriteResult::written);

    const qmx::ReadResult r = qmx::read_qmx_file(dir.file("scene.qmx"));
    // The message is evaluated only when the check fails, so front() is not called on the empty
    // list of a consistent result.
    ASSERT_TRUE(r.consistent()) << r.problems.front().message;
    EXPECT_EQ(r.mesh.header.name_length, 18);
    EXPECT_EQ(std::string(r.mesh.header.name.data(), 9), "A long ob");
    EXPECT_EQ(r.mesh.header.eye_distance, -1);
    EXPECT_EQ(r.mesh.header.z_offset, INT32_MAX);
    std::size_t i = 0;
    for (const polyfold::VertexRecord* v = e.first_vertex; v != nullptr; v = v->next, ++i) {
        // Stops before the index passes the end if the file holds fewer vertices than the list;
        // the check after the loop catches the opposite case.
        ASSERT_LT(i, r.mesh.positions.size());
        EXPECT_TRUE(r.mesh.positions[i] == (qmx::Triple{v->x, v->y, v->z})) << i;
        EXPECT_TRUE(r.mesh.vertex_normals[i] == (qmx::Triple{v->nx, v->ny, v->nz})) << i;
    }
    EXPECT_EQ(i, r.mesh.positions.size());
    i = 0;
    for (const polyfold::FaceRecord* f = e.first_face; f != nullptr; f = f->next, ++i) {
        ASSERT_LT(i, r.mesh.faces.size());
        EXPECT_TRUE(r.mesh.faces[i] == (qmx::Triple{f->a, f->b, f->c})) << i;
        EXPECT_TRUE(r.mesh.face_normals[i] == (qmx::Triple{f->nx, f->ny, f->nz})) << i;
    }
    EXPECT_EQ(i, r.mesh.faces.size());
    // Comes last because the loops above still walk the records that e points to.
    polyfold::release_all(objects);
}

}  // namespace
