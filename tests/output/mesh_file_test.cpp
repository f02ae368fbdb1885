/*
 * Checks the bytes write_mesh_file puts on disk for objects built in memory, so no scene text is
 * parsed. Each test fills a TestStore entry with vertex and face records, sets the declared counts
 * by hand, and goes through write_status, which picks the paths and turns the outcome into a
 * number. The file is then read back and compared: a 24-byte header, then positions, vertex
 * normals, faces and face normals, each record being three little-endian 32-bit integers.
 */
#include "output/mesh_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "output/output_names.h"
#include "tests/support/mesh_fixture.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;
using support::TestStore;
using Bytes = std::vector<std::uint8_t>;

// Box01: the eight corners of a cube and its twelve triangles, counts declared
// as read.
void fill_box(TestStore& store, ObjectEntry& entry, int vertices = 8) {
    for (int i = 0; i < vertices; ++i) {
        // The low three bits of i pick the signs of x, y and z: i = 5 is binary 101 and gives (10,
        // -20, 30). From i = 8 on the corners repeat, so a ninth vertex equals the first.
        append_vertex(store.dir, entry, (i & 1) ? 10 : -10, (i & 2) ? 20 : -20, (i & 4) ? 30 : -30);
    }
    // Indexes count from 0 and follow the bit pattern above. Each pair of triangles covers one
    // side: the first two use corners 0 to 3, where bit 4 is clear, which is the side z = -30.
    const int faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                              {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& f : faces) {
        append_face(store.dir, entry, f[0], f[1], f[2]);
    }
    // Stays 8 whatever `vertices` is, so a call with 9 leaves the list longer than its declared
    // count.
    entry.VertexCount = 8;
    entry.FaceCount = 12;
}

// The bytes of the file `name` in `dir`, none when it does not open.
Bytes read_bytes(const TempDir& dir, const std::string& name) {
    const std::string bytes = dir.read(name).value_or("");
    return Bytes(bytes.begin(), bytes.end());
}

std::int32_t le32(const Bytes& b, std::size_t at) {
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int. FF FF FF FF comes back as -1. Indexing is unchecked, so
    // callers must assert the size of `b` first.
    return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                     std::uint32_t{b[at + 2]} << 16 |
                                     std::uint32_t{b[at + 3]} << 24);
}

constexpr int kReplacedInput = 1;

// Runs the writer and turns its outcome into a number: 0 written, 1 the input
// would be replaced, otherwise the runtime error's status.
int write_status(const std::string& base, const ObjectEntry& entry, const std::string& input,
                 ConversionSettings settings = {}) {
    // `settings` is a copy, so setting the paths here leaves the caller's object alone. `base`
    // must come without its extension.
    settings.input_path = input;
    settings.output_path = base + ".qmx";
    try {
        return write_mesh_file(settings, entry.Name, entry) == WriteResult::written
                   ? 0
                   : kReplacedInput;
    } catch (const RuntimeError& e) {
        // Other exception types are not caught here and fail the test that called.
        return e.status;
    }
}

TEST(MeshFile, Box01HeaderBytesSizeAndArrays) {
    TempDir dir;
    dir.write("box.asc", "scene");
    TestStore store;
    ObjectEntry& box = store.add("Box01");
    fill_box(store, box);
    ASSERT_EQ(write_status(dir.file("box"), box, dir.file("box.asc")), 0);

    const Bytes b = read_bytes(dir, "box.qmx");
    // 24 header bytes + 2 * 8 * 12 for the vertices + 2 * 12 * 12 for the faces = 504. This has to
    // stop the test on a mismatch, since the reads below rely on the size.
    ASSERT_EQ(b.size(), 504u);
    // The name is padded with blanks to nine characters. The last eight bytes are the default
    // settings: 256, then 512.
    const Bytes header{0x0A, 0x42, 0x6F, 0x78, 0x30, 0x31, 0x20, 0x20, 0x20, 0x20, 0x0E, 0x00,
                       0x08, 0x00, 0x0C, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), header);

    // Positions and faces in list order; without normals both normal arrays
    // are zero bytes only.
    std::size_t at = 24;
    for (const VertexRecord* v = box.first_vertex; v != nullptr; v = v->next, at += 12) {
        EXPECT_EQ(le32(b, at), v->x);
        EXPECT_EQ(le32(b, at + 4), v->y);
        EXPECT_EQ(le32(b, at + 8), v->z);
    }
    // Positions end at 24 + 8 * 12 = 120, and the vertex normals fill the next 96 bytes, up to
    // 216.
    EXPECT_TRUE(std::all_of(b.begin() + 120, b.begin() + 216, [](auto c) { return c == 0; }));
    at = 216;
    for (const FaceRecord* f = box.first_face; f != nullptr; f = f->next, at += 12) {
        EXPECT_EQ(le32(b, at), f->a);
        EXPECT_EQ(le32(b, at + 4), f->b);
        EXPECT_EQ(le32(b, at + 8), f->c);
    }
    // Twelve faces take 144 bytes from 216, so the face normals run from 360 to the end.
    EXPECT_TRUE(std::all_of(b.begin() + 360, b.end(), [](auto c) { return c == 0; }));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"box.asc", "box.qmx"}));
}

TEST(MeshFile, ArraysHoldTheRecordsReadHeaderTheDeclaredCounts) {
    TempDir dir;
    dir.write("box.asc", "scene");
    TestStore store;
    ObjectEntry& box = store.add("Box01");
    fill_box(store, box, 9);
    ASSERT_EQ(write_status(dir.file("box"), box, dir.file("box.asc")), 0);
    const Bytes b = read_bytes(dir, "box.qmx");
    // The ninth vertex adds one position and one normal: 504 + 2 * 12 = 528.
    EXPECT_EQ(b.size(), 528u);
    ASSERT_GE(b.size(), 16u);
    // The vertex count sits at offset 12, low byte first, and is the declared 8, not the 9 records
    // in the list.
    EXPECT_EQ(b[12], 0x08);
    EXPECT_EQ(b[13], 0x00);
}

// Thousands of records: the arrays cross every boundary of the writer's
// chunks and buffers, each triple still the record's, in list order.
TEST(MeshFile, LargeArraysHoldEveryRecordInOrder) {
    TempDir dir;
    dir.write("big.asc", "scene");
    TestStore store;
    ObjectEntry& big = store.add("Big");
    constexpr int kCount = 7001;
    for (int i = 0; i < kCount; ++i) {
        append_vertex(store.dir, big, i, -i, i * 3);
        // These are not usable vertex indexes; they make each triple differ, so a lost or swapped
        // record shows.
        append_face(store.dir, big, i, i + 1, -i - 2);
    }
    int k = 0;
    for (VertexRecord* v = big.first_vertex; v != nullptr; v = v->next, ++k) {
        v->nx = k * 7;
        v->ny = -k;
        v->nz = 5;
    }
    k = 0;
    for (FaceRecord* f = big.first_face; f != nullptr; f = f->next, ++k) {
        f->nx = -k * 5;
        f->ny = k;
        f->nz = -3;
    }
    big.VertexCount = kCount;
    big.FaceCount = kCount;
    ASSERT_EQ(write_status(dir.file("big"), big, dir.file("big.asc")), 0);
    const Bytes b = read_bytes(dir, "big.qmx");
    // Having as many faces as vertices makes all four arrays equally long, which triple_at relies
    // on.
    ASSERT_EQ(b.size(), 24u + 4u * 12u * kCount);
    const auto triple_at = [&b](std::size_t array, int i) {
        // Arrays are numbered in file order, 0 to 3. For array 2 and i = 1 the offset is 24 + (2 *
        // 7001 + 1) * 12 = 168060.
        const std::size_t at = 24 + (array * kCount + static_cast<std::size_t>(i)) * 12;
        return Vec3{le32(b, at), le32(b, at + 4), le32(b, at + 8)};
    };
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(triple_at(0, i), (Vec3{i, -i, i * 3})) << i;
        ASSERT_EQ(triple_at(1, i), (Vec3{i * 7, -i, 5})) << i;
        ASSERT_EQ(triple_at(2, i), (Vec3{i, i + 1, -i - 2})) << i;
        ASSERT_EQ(triple_at(3, i), (Vec3{-i * 5, i, -3})) << i;
    }
}

// A tiny object whose whole file is written out by hand.
TEST(MeshFile, TinyObjectMatchesHandEncodedBytes) {
    TempDir dir;
    dir.write("tri.asc", "scene");
    TestStore store;
    // 256 and 65536 each set a single byte above the lowest, which exposes a wrong byte order. The
    // smallest 32-bit value is written as a difference because the literal 2147483648 does not fit
    // a 32-bit int.
    ObjectEntry& tri = store.add(
        "Tri", {{1, -1, 0}, {-2, 256, 65536}, {2147483647, -2147483647 - 1, 3}}, {{0, 2, 1}});
    VertexRecord* v = tri.first_vertex;
    // Normal components not assigned here are expected as zeros below.
    v->nz = 256;
    v->next->nx = -181;
    v->next->ny = 181;
    v->next->next->nx = 1;
    v->next->next->ny = 2;
    v->next->next->nz = 3;
    tri.first_face->nx = -256;
    tri.first_face->nz = 1;
    tri.VertexCount = 3;
    tri.FaceCount = 1;
    ConversionSettings settings;
    settings.eye_distance = -1;
    settings.z_offset = 1000;
    ASSERT_EQ(write_status(dir.file("tri"), tri, dir.file("tri.asc"), settings), 0);

    // Two's complement, low byte first: -181 ends in 256 - 181 = 75, hence 4B FF FF FF. The total
    // is 24 + 2 * 36 + 2 * 12 = 120 bytes.
    const Bytes expected{
        // header: length 10, "Tri" and six blanks, 14, counts 3 and 1,
        // eye_distance -1, z_offset 1000
        0x0A, 'T', 'r', 'i', ' ', ' ', ' ', ' ', ' ', ' ', 0x0E, 0x00, 0x03, 0x00, 0x01, 0x00, 0xFF,
        0xFF, 0xFF, 0xFF, 0xE8, 0x03, 0x00, 0x00,
        // positions
        0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  //
        0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,  //
        0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00,  //
        // vertex normals
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  //
        0x4B, 0xFF, 0xFF, 0xFF, 0xB5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  //
        // face
        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //
        // face normal
        0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //
    };
    EXPECT_EQ(read_bytes(dir, "tri.qmx"), expected);
}

TEST(MeshFile, EmptyBaseGivesDotQmx) {
    TempDir dir;
    dir.write("A.AS", "scene");
    TestStore store;
    ObjectEntry& box = store.add("Box01");
    fill_box(store, box);
    // Dropping four characters from the path removes the whole name "A.AS" and leaves the folder
    // with its slash, so the appended extension becomes the entire file name.
    ASSERT_EQ(write_status(output_base_name(dir.file("A.AS")), box, dir.file("A.AS")), 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".qmx", "A.AS"}));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(".qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 504);
}

// The mesh file whose name is the scene file's own is refused, and the scene
// stays as it was.
TEST(MeshFile, NeverReplacesItsInput) {
    TempDir dir;
    dir.write("in.qmx", "*Tri-mesh scene");
    TestStore store;
    ObjectEntry& box = store.add("Box01");
    fill_box(store, box);
    // "in" plus the extension is the input's own name. The refusal arrives as a return value, not
    // as an exception.
    EXPECT_EQ(write_status(dir.file("in"), box, dir.file("in.qmx")), kReplacedInput);
    EXPECT_EQ(dir.read("in.qmx").value_or(""), "*Tri-mesh scene");
    // Also shows that the refused write leaves no extra file in the folder.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.qmx"}));
}

}  // namespace
}  // namespace polyfold
