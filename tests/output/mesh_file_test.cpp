#include "output/mesh_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "driver/command_line.h"
#include "tests/output/temp_dir.h"

namespace polyfold {
namespace {

using namespace output_testing;

// One object in a store without a memory meter, released at the end.
struct Mesh {
    ObjectDirectory dir;
    ObjectEntry* entry = nullptr;
    explicit Mesh(std::string_view name) { entry = &append_entry(dir, name, 1, 0); }
    ~Mesh() { release_all(dir); }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
};

// Box01: the eight corners of a cube and its twelve triangles, counts declared
// as read.
void fill_box(Mesh& m, int vertices = 8) {
    for (int i = 0; i < vertices; ++i) {
        append_vertex(m.dir, *m.entry, (i & 1) ? 10 : -10, (i & 2) ? 20 : -20, (i & 4) ? 30 : -30);
    }
    const int faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                              {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& f : faces) {
        append_face(m.dir, *m.entry, f[0], f[1], f[2]);
    }
    m.entry->VertexCount = 8;
    m.entry->FaceCount = 12;
}

std::int32_t le32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                     std::uint32_t{b[at + 2]} << 16 |
                                     std::uint32_t{b[at + 3]} << 24);
}

constexpr int kReplacedInput = 1;

// Runs the writer and turns its outcome into a number: 0 written, 1 the input
// would be replaced, otherwise the runtime error's status.
int write_status(const std::string& base, const ObjectEntry& entry, const std::string& input,
                 ConversionSettings settings = {}) {
    settings.input_path = input;
    settings.output_base = base;
    try {
        return write_mesh_file(settings, entry.Name, entry) == WriteResult::written
                   ? 0
                   : kReplacedInput;
    } catch (const RuntimeError& e) {
        return e.status;
    }
}

TEST(MeshFile, Box01HeaderBytesSizeAndArrays) {
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    Mesh m("Box01");
    fill_box(m);
    ASSERT_EQ(write_status(dir / "box", *m.entry, dir / "box.asc"), 0);

    const Bytes b = read_file(dir / "box.qmx");
    ASSERT_EQ(b.size(), 504u);
    const Bytes header{0x0A, 0x42, 0x6F, 0x78, 0x30, 0x31, 0x20, 0x20, 0x20, 0x20, 0x0E, 0x00,
                       0x08, 0x00, 0x0C, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), header);

    // Positions and faces in list order; without normals both normal arrays
    // are zero bytes only.
    std::size_t at = 24;
    for (const VertexRecord* v = m.entry->first_vertex; v != nullptr; v = v->next, at += 12) {
        EXPECT_EQ(le32(b, at), v->x);
        EXPECT_EQ(le32(b, at + 4), v->y);
        EXPECT_EQ(le32(b, at + 8), v->z);
    }
    EXPECT_TRUE(std::all_of(b.begin() + 120, b.begin() + 216, [](auto c) { return c == 0; }));
    at = 216;
    for (const FaceRecord* f = m.entry->first_face; f != nullptr; f = f->next, at += 12) {
        EXPECT_EQ(le32(b, at), f->a);
        EXPECT_EQ(le32(b, at + 4), f->b);
        EXPECT_EQ(le32(b, at + 8), f->c);
    }
    EXPECT_TRUE(std::all_of(b.begin() + 360, b.end(), [](auto c) { return c == 0; }));
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"box.asc", "box.qmx"}));
}

TEST(MeshFile, ArraysHoldTheRecordsReadHeaderTheDeclaredCounts) {
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    Mesh m("Box01");
    fill_box(m, 9);
    ASSERT_EQ(write_status(dir / "box", *m.entry, dir / "box.asc"), 0);
    const Bytes b = read_file(dir / "box.qmx");
    EXPECT_EQ(b.size(), 528u);
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(b[12], 0x08);
    EXPECT_EQ(b[13], 0x00);
}

// A tiny object whose whole file is written out by hand.
TEST(MeshFile, TinyObjectMatchesHandEncodedBytes) {
    TempDir dir;
    write_text(dir / "tri.asc", "scene");
    Mesh m("Tri");
    append_vertex(m.dir, *m.entry, 1, -1, 0);
    append_vertex(m.dir, *m.entry, -2, 256, 65536);
    append_vertex(m.dir, *m.entry, 2147483647, -2147483647 - 1, 3);
    append_face(m.dir, *m.entry, 0, 2, 1);
    VertexRecord* v = m.entry->first_vertex;
    v->nz = 256;
    v->next->nx = -181;
    v->next->ny = 181;
    v->next->next->nx = 1;
    v->next->next->ny = 2;
    v->next->next->nz = 3;
    m.entry->first_face->nx = -256;
    m.entry->first_face->nz = 1;
    m.entry->VertexCount = 3;
    m.entry->FaceCount = 1;
    ConversionSettings settings;
    settings.eye_distance = -1;
    settings.z_offset = 1000;
    ASSERT_EQ(write_status(dir / "tri", *m.entry, dir / "tri.asc", settings), 0);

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
    EXPECT_EQ(read_file(dir / "tri.qmx"), expected);
}

TEST(MeshFile, EmptyBaseGivesDotQmx) {
    TempDir dir;
    write_text(dir / "A.AS", "scene");
    Mesh m("Box01");
    fill_box(m);
    ASSERT_EQ(write_status(output_base_name(dir / "A.AS"), *m.entry, dir / "A.AS"), 0);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{".qmx", "A.AS"}));
    struct stat st {};
    ASSERT_EQ(::stat((dir / ".qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 504);
}

// The mesh file whose name is the scene file's own is refused, and the scene
// stays as it was.
TEST(MeshFile, NeverReplacesItsInput) {
    TempDir dir;
    write_text(dir / "in.qmx", "*Tri-mesh scene");
    Mesh m("Box01");
    fill_box(m);
    EXPECT_EQ(write_status(dir / "in", *m.entry, dir / "in.qmx"), kReplacedInput);
    EXPECT_EQ(read_text(dir / "in.qmx"), "*Tri-mesh scene");
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.qmx"}));
}

}  // namespace
}  // namespace polyfold
