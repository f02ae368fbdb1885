#include "output/mesh_file.h"

#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/run_error.h"
#include "base/signals.h"
#include "driver/command_line.h"

namespace polyfold {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh directory under /tmp that any user may enter and write, removed
// with everything in it at the end.
struct TempDir {
    std::string path;
    TempDir() {
        std::string templ = "/tmp/polyfold-meshfile-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path = templ;
        ::chmod(path.c_str(), 0777);
    }
    ~TempDir() {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(path, ec)) {
            if (e.is_directory(ec)) {
                ::chmod(e.path().c_str(), 0777);
            }
        }
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::string& path) {
    const Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

// The names in a directory, sorted: shows any stray temporary file.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
constexpr int kUncaught = 250;
constexpr int kCannotDropPrivileges = 251;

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

struct ChildLimits {
    bool unprivileged = false;              // run as user and group 65534
    std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE, with SIGXFSZ ignored
};

// Runs `body` in a child process and gives back the number it returned. As
// root, permissions do not apply, so the permission cases drop to the
// unprivileged user 65534 first; a file-size limit stays within the child.
int in_child(const ChildLimits& limits, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limits.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0) {
                ::_exit(kCannotDropPrivileges);
            }
        }
        if (limits.file_size_limit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{*limits.file_size_limit, *limits.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        int rc = kUncaught;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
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

TEST(MeshFile, NameFieldIsBlankFilledLengthAndNineCharacters) {
    struct Case {
        std::string name;
        std::uint8_t length;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"", 0x0A, "         "},
        {"ABCDEFGHI", 0x0A, "ABCDEFGHI"},
        {"ABCDEFGHIJ", 0x0A, "ABCDEFGHI"},
        {"ABCDEFGHIJKL", 0x0C, "ABCDEFGHI"},
        {std::string(255, 'n'), 0xFF, "nnnnnnnnn"},
    };
    Mesh m("unused");
    m.entry->VertexCount = 0x1234;
    m.entry->FaceCount = 0xFEDC;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto h = qmx::encode_header(mesh_header(c.name, *m.entry, ConversionSettings{}));
        EXPECT_EQ(h[0], c.length);
        EXPECT_EQ(std::string(h.begin() + 1, h.begin() + 10), c.stored);
        // The fields behind the name do not move with its length.
        EXPECT_EQ(h[10], 0x0E);
        EXPECT_EQ(h[12], 0x34);
        EXPECT_EQ(h[15], 0xFE);
    }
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

TEST(MeshFile, NewFileTakesTheUmaskAndAnEmptyBaseGivesDotQmx) {
    TempDir dir;
    write_text(dir / "A.AS", "scene");
    Mesh m("Box01");
    fill_box(m);
    const mode_t old_mask = ::umask(027);
    const int status = write_status(output_base_name(dir / "A.AS"), *m.entry, dir / "A.AS");
    ::umask(old_mask);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{".qmx", "A.AS"}));
    struct stat st {};
    ASSERT_EQ(::stat((dir / ".qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 504);
}

TEST(MeshFile, ExistingFileIsReplacedKeepingItsModeAndALinkIsWrittenThrough) {
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    Mesh m("Box01");
    fill_box(m);

    write_text(dir / "box.qmx", "old");
    ::chmod((dir / "box.qmx").c_str(), 0604);
    ASSERT_EQ(write_status(dir / "box", *m.entry, dir / "box.asc"), 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "box.qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_size, 504);

    ::mkdir((dir / "real").c_str(), 0777);
    write_text(dir / "real/target", "old");
    ASSERT_EQ(::symlink("real/target", (dir / "link.qmx").c_str()), 0);
    ASSERT_EQ(write_status(dir / "link", *m.entry, dir / "box.asc"), 0);
    ASSERT_EQ(::lstat((dir / "link.qmx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(dir / "real/target"), read_file(dir / "box.qmx"));
    EXPECT_EQ(listing(dir.path),
              (std::vector<std::string>{"box.asc", "box.qmx", "link.qmx", "real"}));
}

TEST(MeshFile, NeverReplacesTheInputFile) {
    struct Case {
        std::string label;
        std::function<void(const TempDir&)> make_target;  // base.qmx from the input "in.asc"
    };
    const std::vector<Case> cases = {
        {"by name", [](const TempDir& d) { fs::rename(d / "in.asc", d / "mesh.qmx"); }},
        {"symbolic link", [](const TempDir& d) { fs::create_symlink("in.asc", d / "mesh.qmx"); }},
        {"hard link", [](const TempDir& d) { fs::create_hard_link(d / "in.asc", d / "mesh.qmx"); }},
    };
    Mesh m("Box01");
    fill_box(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_text(dir / "in.asc", "*Tri-mesh scene");
        c.make_target(dir);
        const std::string input = fs::exists(dir / "in.asc") ? dir / "in.asc" : dir / "mesh.qmx";
        const std::vector<std::string> before = listing(dir.path);
        EXPECT_EQ(write_status(dir / "mesh", *m.entry, input), kReplacedInput);
        EXPECT_EQ(read_text(input), "*Tri-mesh scene");
        EXPECT_EQ(listing(dir.path), before);
    }
}

// Permissions, as the unprivileged user 65534 in a folder of root's. What a
// plain create would refuse is refused with its error number (13): a file
// the user may not write, a new file in a folder the user may not write.
// What only the replacement through a temporary file meets is refused too,
// with the error number of the step that failed, rather than writing the
// old file in place where a failure would damage it: a writable file in a
// folder the user may not write (13), another user's writable file in a
// sticky folder (the rename's 1). Every refusal leaves all as it was.
TEST(MeshFile, PermissionsAsAnUnprivilegedUser) {
    struct Case {
        std::string label;
        mode_t dir_mode;
        std::optional<mode_t> existing_mode;  // base.qmx holding "old", or none
        int status;
    };
    const std::vector<Case> cases = {
        {"folder not writable", 0555, std::nullopt, 13},
        {"existing file read-only", 0777, 0444, 13},
        {"writable file in a folder not writable", 0555, 0666, 13},
        {"writable file of another user in a sticky folder", 01777, 0666, 1},
        {"new file in a sticky folder", 01777, std::nullopt, 0},
    };
    Mesh m("Box01");
    fill_box(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_text(dir / "box.asc", "scene");
        const std::string out = dir / "out";
        const std::string target = out + "/box.qmx";
        ::mkdir(out.c_str(), 0777);
        if (c.existing_mode) {
            write_text(target, "old");
            ::chmod(target.c_str(), *c.existing_mode);
        }
        ::chmod(out.c_str(), c.dir_mode);
        const std::vector<std::string> before = listing(out);

        const int status = in_child({.unprivileged = true, .file_size_limit = std::nullopt}, [&] {
            return write_status(out + "/box", *m.entry, dir / "box.asc");
        });
        ASSERT_NE(status, kCannotDropPrivileges) << "could not switch to user 65534";
        EXPECT_EQ(status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(listing(out), before);
            if (c.existing_mode) {
                EXPECT_EQ(read_text(target), "old");
            }
            continue;
        }
        EXPECT_EQ(read_file(target).size(), 504u);
        EXPECT_EQ(listing(out), (std::vector<std::string>{"box.qmx"}));
    }
}

// A path so long that the temporary name beside it would pass the system's
// limit with the whole target name in it: the name is cut, and the mesh is
// written through the temporary file all the same.
TEST(MeshFile, PathAtTheLimitStillGetsATemporaryFile) {
    Mesh m("Box01");
    fill_box(m);
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    std::string folder = dir.path;
    while (folder.size() + 201 + 20 < PATH_MAX) {
        folder += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << std::strerror(errno);
    }
    // The target fills the limit but for a few characters: base + ".qmx" fits,
    // "." + base + ".qmx.XXXXXX" would not.
    const std::size_t room = PATH_MAX - 1 - folder.size() - 1;  // characters left for the name
    const std::string base = folder + "/" + std::string(room - 4 - 3, 'b');
    ASSERT_LT(base.size() + 4, static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(base.size() + 4 + 8, static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(write_status(base, *m.entry, dir / "box.asc"), 0);
    EXPECT_EQ(read_file(base + ".qmx").size(), 504u);
    EXPECT_EQ(listing(folder).size(), 1u);
}

// Ctrl-C while the file is written: the run ends as interrupted before the
// new file replaces the old one, and the temporary file is gone.
TEST(MeshFile, InterruptDuringTheWriteKeepsTheOldFile) {
    Mesh m("Box01");
    fill_box(m);
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    write_text(dir / "box.qmx", "old");
    interrupt_pending = 1;
    EXPECT_EQ(write_status(dir / "box", *m.entry, dir / "box.asc"), kStatusInterrupted);
    EXPECT_EQ(interrupt_pending, 0);
    EXPECT_EQ(read_text(dir / "box.qmx"), "old");
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"box.asc", "box.qmx"}));
}

TEST(MeshFile, FullDiskIsStatus101AndLeavesNoTrace) {
    Mesh m("Box01");
    fill_box(m);

    // A file-size limit stops the temporary file part way; whatever was there
    // before stays, and the temporary file is gone.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing base.qmx" : "no base.qmx");
        TempDir dir;
        write_text(dir / "box.asc", "scene");
        if (existing) {
            write_text(dir / "box.qmx", "old");
        }
        const std::vector<std::string> before = listing(dir.path);
        const int status = in_child({.unprivileged = false, .file_size_limit = 100}, [&] {
            return write_status(dir / "box", *m.entry, dir / "box.asc");
        });
        EXPECT_EQ(status, kStatusShortWrite);
        EXPECT_EQ(listing(dir.path), before);
        if (existing) {
            EXPECT_EQ(read_text(dir / "box.qmx"), "old");
        }
    }

    // A link to a full device is written in place and stays a link.
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/full";
    }
    TempDir dir;
    write_text(dir / "box.asc", "scene");
    ASSERT_EQ(::symlink("/dev/full", (dir / "box.qmx").c_str()), 0);
    EXPECT_EQ(write_status(dir / "box", *m.entry, dir / "box.asc"), kStatusShortWrite);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"box.asc", "box.qmx"}));
    EXPECT_TRUE(fs::is_symlink(dir / "box.qmx"));
}

}  // namespace
}  // namespace polyfold
