// qmxtool import: meshes of other formats become the .qmx file the
// converter would write. The sample's objects come back byte for byte from
// the glb and PLY files qmxtool exports; one small mesh gives the same file
// from OBJ, PLY, STL and OFF; a mesh beyond the format is simplified to fit;
// node transforms move the instances of a mesh; bad input is one line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/output_names.h"
#include "tests/qmxtool/support.h"
#include "tests/support/scene_text.h"

namespace polyfold::qmxtool_test {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(POLYFOLD_SOURCE_DIR) + "/tests/qmxtool/fixtures/" + name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << name;
    return bytes.str();
}

qmx::Mesh read_mesh(const std::string& bytes) {
    const qmx::ReadResult r =
        qmx::read_qmx(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(r.consistent());
    return r.mesh;
}

using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

Key key(const qmx::Triple& t) {
    return {t.x, t.y, t.z};
}

std::string stored_name(const qmx::Mesh& m) {
    return std::string(m.header.name.data(), m.header.name.size());
}

struct Sample {
    std::string object;  // as polyfold's table names it
    std::string file;    // the .qmx polyfold wrote, without blanks
};
const std::vector<Sample> kSamples = {
    {"Box01", "Box01"}, {"Front Wall", "FrontWall"}, {"Pyramid", "Pyramid"}};

// Converted by polyfold, exported by qmxtool, imported back with the same
// numbers: the same bytes. PLY stores no name, so --name gives it back as
// the .qmx stores it (its first nine characters).
TEST(ImportRoundTrip, GlbAndPlyGiveTheConvertersBytesBack) {
    for (const bool normals : {true, false}) {
        for (const Sample& s : kSamples) {
            TempDir dir;
            const std::string original =
                convert_sample(dir, s.object, normals, {"200", "800", "400"});
            ASSERT_FALSE(original.empty());
            const std::string name = stored_name(read_mesh(original));
            for (const std::string ext : {"glb", "ply"}) {
                SCOPED_TRACE(s.object + " through " + ext + (normals ? " with" : " without") +
                             " normals");
                const std::string exported = s.file + "." + ext;
                ASSERT_EQ(run_qmxtool({"export", s.file + ".qmx", exported}, dir.path()).status, 0);
                std::vector<std::string> args{"import",
                                              exported,
                                              "-o",
                                              "back.qmx",
                                              "--normal-size",
                                              "200",
                                              "--eye-distance",
                                              "800",
                                              "--z-offset",
                                              "400",
                                              normals ? "--normals" : "--no-normals"};
                if (ext == "ply") {
                    args.insert(args.end(), {"--name", name});
                }
                const ProcessResult r = run_qmxtool(args, dir.path());
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(dir.read("back.qmx").value_or(""), original);
            }
        }
    }
}

// OBJ keeps one vertex per face corner, which the import joins again in
// the order of first use: the same positions, and the same faces once
// renumbered, with the normals that go with them.
TEST(ImportRoundTrip, ObjComesBackRenumbered) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.object);
        TempDir dir;
        const qmx::Mesh original = read_mesh(convert_sample(dir, s.object));
        ASSERT_EQ(run_qmxtool({"export", s.file + ".qmx", "mesh.obj"}, dir.path()).status, 0);
        const ProcessResult r = run_qmxtool({"import", "mesh.obj", "-o", "back.qmx"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const qmx::Mesh back = read_mesh(dir.read("back.qmx").value_or(""));

        std::map<Key, std::size_t> where;
        for (std::size_t i = 0; i < back.positions.size(); ++i) {
            where[key(back.positions[i])] = i;
        }
        ASSERT_EQ(back.positions.size(), original.positions.size());
        ASSERT_EQ(where.size(), original.positions.size());
        std::vector<std::size_t> renumbered;
        for (std::size_t i = 0; i < original.positions.size(); ++i) {
            const auto found = where.find(key(original.positions[i]));
            ASSERT_NE(found, where.end()) << "vertex " << i;
            renumbered.push_back(found->second);
            EXPECT_EQ(key(back.vertex_normals[found->second]), key(original.vertex_normals[i]));
        }
        ASSERT_EQ(back.faces.size(), original.faces.size());
        for (std::size_t f = 0; f < original.faces.size(); ++f) {
            const qmx::Triple& o = original.faces[f];
            const Key expected{static_cast<std::int32_t>(renumbered[o.x]),
                               static_cast<std::int32_t>(renumbered[o.y]),
                               static_cast<std::int32_t>(renumbered[o.z])};
            EXPECT_EQ(key(back.faces[f]), expected) << "face " << f;
            EXPECT_EQ(key(back.face_normals[f]), key(original.face_normals[f]));
        }
    }
}

// A square pyramid written by hand in four formats (the OBJ with a quad
// base that the reading triangulates): one .qmx. Its apex is at z 0.29,
// which the exact multiply makes 29 where a float multiply makes 28.
TEST(ImportFormats, OneMeshGivesOneFileFromEachFormat) {
    TempDir dir;
    std::string first;
    for (const std::string ext : {"obj", "ply", "stl", "off"}) {
        SCOPED_TRACE(ext);
        const std::string in = "wedge." + ext;
        dir.write(in, fixture(in));
        const ProcessResult r =
            run_qmxtool({"import", in, "--multiply", "100", "--name", "Wedge"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("1 object: "), std::string::npos) << r.out;
        const std::string bytes = dir.read("wedge.qmx").value_or("");
        if (first.empty()) {
            first = bytes;
            const qmx::Mesh m = read_mesh(bytes);
            EXPECT_EQ(m.header.vertex_count, 5);
            EXPECT_EQ(m.header.face_count, 6);
        } else {
            EXPECT_EQ(bytes, first);
        }
    }
    const ProcessResult r = run_qmxtool(
        {"import", "wedge.obj", "--multiply", "100", "--no-centre", "-o", "raw.qmx"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const qmx::Mesh raw = read_mesh(dir.read("raw.qmx").value_or(""));
    const std::vector<Key> expected = {
        {0, 0, 0}, {150, 0, 0}, {150, 125, 0}, {0, 125, 0}, {75, 62, 29}};
    ASSERT_EQ(raw.positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(key(raw.positions[i]), expected[i]) << "vertex " << i;
    }
    EXPECT_EQ(stored_name(raw), "Wedge    ");
}

// Without --multiply the fraction is dropped as polyfold drops it; the
// faces that lose their area at whole units are kept and counted.
TEST(ImportFormats, DroppedFractionsAndScaleFollowTheConverter) {
    TempDir dir;
    dir.write("wedge.ply", fixture("wedge.ply"));
    ProcessResult r = run_qmxtool(
        {"import", "wedge.ply", "--no-centre", "--scale", "-1", "--multiply", "10", "--no-normals"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    qmx::Mesh m = read_mesh(dir.read("wedge.qmx").value_or(""));
    ASSERT_EQ(m.positions.size(), 5u);
    EXPECT_EQ(key(m.positions[4]), (Key{-7, -6, -2}));  // 7.5, 6.25, 2.9 cut, then / -1
    EXPECT_EQ(stored_name(m), "wedge    ");             // PLY has no name: the file's
    for (const qmx::Triple& n : m.vertex_normals) {
        EXPECT_EQ(key(n), (Key{0, 0, 0}));
    }

    r = run_qmxtool({"import", "wedge.ply", "--no-centre"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    m = read_mesh(dir.read("wedge.qmx").value_or(""));
    EXPECT_EQ(key(m.positions[2]), (Key{1, 1, 0}));
    EXPECT_EQ(key(m.positions[4]), (Key{0, 0, 0}));
    // The apex falls on the first corner of the base, (0, 0, 0): the two
    // sides through that corner lose their area, a third of the faces,
    // which --multiply 10 keeps (as the run above shows).
    EXPECT_TRUE(
        r.out.starts_with("Warning: 2 of 6 faces of wedge have no area in whole units; "
                          "--multiply 10 keeps them\n"))
        << r.out;
    EXPECT_NE(r.out.find("; 2 degenerate faces"), std::string::npos) << r.out;
}

// A PLY grid of 200,000 faces and 100,651 vertices.
std::string grid_ply(int columns, int rows) {
    std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                         std::to_string((columns + 1) * (rows + 1)) +
                         "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                         std::to_string(2 * columns * rows) +
                         "\nproperty list uchar int vertex_indices\nend_header\n";
    std::string body;
    const auto put = [&body](const void* p, std::size_t n) {
        body.append(static_cast<const char*>(p), n);
    };
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const float v[3] = {i * 2.5f, j * 2.5f,
                                static_cast<float>(20 * std::sin(i / 25.0) * std::cos(j / 20.0))};
            put(v, sizeof v);
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const std::int32_t a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
            for (const std::int32_t f : {a, b, d, a, d, c}) {
                if (f == a) {
                    const unsigned char three = 3;
                    put(&three, 1);
                }
                put(&f, 4);
            }
        }
    }
    return header + body;
}

TEST(ImportSimplify, ALargeMeshIsSimplifiedToFit) {
    TempDir dir;
    dir.write("grid.ply", grid_ply(400, 250));
    ProcessResult r = run_qmxtool({"import", "grid.ply", "--no-centre"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("simplified from 200000 faces and 100651 vertices"), std::string::npos)
        << r.out;
    const qmx::Mesh m = read_mesh(dir.read("grid.qmx").value_or(""));
    EXPECT_LE(m.faces.size(), 65535u);
    EXPECT_LE(m.positions.size(), 65535u);
    EXPECT_GT(m.faces.size(), 60000u);
    EXPECT_EQ(m.header.face_count, m.faces.size());
    // The box of the original: x 0..1000, y 0..625, z about -20..20.
    std::int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX},
                 hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (const qmx::Triple& p : m.positions) {
        const std::int32_t c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(lo[1], 0);
    EXPECT_GE(hi[0], 990);
    EXPECT_GE(hi[1], 619);
    EXPECT_LE(hi[0], 1000);
    EXPECT_LE(hi[1], 625);
    EXPECT_GE(hi[2] - lo[2], 38 * 99 / 100);
    EXPECT_EQ(run_qmxtool({"info", "grid.qmx"}, dir.path()).status, 0);

    r = run_qmxtool({"import", "grid.ply", "--max-faces", "500", "-o", "small.qmx"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LE(read_mesh(dir.read("small.qmx").value_or("")).faces.size(), 500u);

    r = run_qmxtool({"import", "grid.ply", "--no-simplify", "-o", "refused.qmx"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("200000 faces and 100651 vertices"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(dir.exists("refused.qmx"));
}

std::set<Key> position_set(const qmx::Mesh& m) {
    std::set<Key> s;
    for (const qmx::Triple& p : m.positions) {
        s.insert(key(p));
    }
    return s;
}

// One triangle (1,0,0) (0,2,0) (0,0,3) used by two nodes: one moved by
// (10, 20, 30), one turned a quarter about z.
TEST(ImportNodes, EachInstanceHasItsNodesTransform) {
    TempDir dir;
    dir.write("instances.gltf", fixture("instances.gltf"));
    ProcessResult r = run_qmxtool({"import", "instances.gltf", "--list"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Moved\t3\t1\tROOT/Moved\nTurned\t3\t1\tROOT/Turned\n");

    r = run_qmxtool({"import", "instances.gltf", "--index", "1", "--no-centre", "-o", "1.qmx"},
                    dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_qmxtool(
        {"import", "instances.gltf", "--object", "Turned", "--no-centre", "-o", "2.qmx"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const qmx::Mesh moved = read_mesh(dir.read("1.qmx").value_or(""));
    const qmx::Mesh turned = read_mesh(dir.read("2.qmx").value_or(""));
    EXPECT_EQ(position_set(moved), (std::set<Key>{{11, 20, 30}, {10, 22, 30}, {10, 20, 33}}));
    EXPECT_EQ(position_set(turned), (std::set<Key>{{0, 1, 0}, {-2, 0, 0}, {0, 0, 3}}));
    EXPECT_EQ(stored_name(moved), "Moved    ");

    // Several objects and no choice: a usage error that lists them.
    r = run_qmxtool({"import", "instances.gltf"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("1 Moved, 2 Turned"), std::string::npos) << r.err;

    r = run_qmxtool({"import", "instances.gltf", "--all", "--no-centre"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2 of 2 objects imported"), std::string::npos) << r.out;
    EXPECT_EQ(position_set(read_mesh(dir.read("instances-Turned.qmx").value_or(""))),
              position_set(turned));
    EXPECT_TRUE(dir.exists("instances-Moved.qmx"));

    r = run_qmxtool({"import", "--merge", "instances.gltf", "--no-centre"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const qmx::Mesh merged = read_mesh(dir.read("instances.qmx").value_or(""));
    EXPECT_EQ(merged.positions.size(), 6u);
    EXPECT_EQ(merged.faces.size(), 2u);
}

// Every bad input is one line on standard error, status 1 and no file.
TEST(ImportBadInput, OneLineAndNothingWritten) {
    struct Case {
        std::string file;
        std::string bytes;  // empty: the file is not made
        std::vector<std::string> extra;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"missing.obj", "", {}, "cannot be read"},
        {"noise.xyz", "not a mesh at all\n", {}, "No suitable reader"},
        {"scene.asc", "Named object: \"Box\"\n", {}, "polyfold converts those"},
        {"points.ply",
         "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
         "property float z\nend_header\n0 0 0\n1 1 1\n",
         {},
         "no triangle mesh"},
        {"huge.obj", "o Far\nv 3e9 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", {}, "Far"},
        {"wide.obj",
         "o Wide\nv 3 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n",
         {"--multiply", "1000000000"},
         "3 times 1000000000 does not fit in 32 bits"},
        {"one.obj",
         "o One\nv 3 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n",
         {"--index", "2"},
         "--index 2 names none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        if (!c.bytes.empty()) {
            dir.write(c.file, c.bytes);
        }
        std::vector<std::string> args{"import", c.file, "-o", "out.qmx"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(dir.exists("out.qmx"));
    }
}

// Damaged copies of the fixtures on which assimp crashes, runs on, or
// reads faces of missing vertices: the reading's child ends, and the run
// says so in one line.
TEST(ImportBadInput, AssimpsFailuresEndInOneLine) {
    struct Case {
        std::string file;
        std::vector<std::string> extra;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"damaged-crash.off", {}, "crashed on it: signal 11"},
        {"damaged-slow.ply", {"--cpu-limit", "1"}, "more than 1 s of CPU time (--cpu-limit)"},
        {"damaged-indices.ply", {}, "faces that name missing vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        dir.write(c.file, fixture(c.file));
        std::vector<std::string> args{"import", c.file, "-o", "out.qmx"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(dir.exists("out.qmx"));
    }
}

// The output's name: IN without its extension beside IN, inside a folder
// given by -o (or a name ending with "/"), and never IN itself.
TEST(ImportOutput, NamesAndTheInputKept) {
    TempDir dir;
    dir.write("wedge.v2.obj", fixture("wedge.obj"));
    ASSERT_EQ(run_qmxtool({"import", "wedge.v2.obj"}, dir.path()).status, 0);
    EXPECT_TRUE(dir.exists("wedge.v2.qmx"));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("out")));
    ASSERT_EQ(run_qmxtool({"import", "wedge.v2.obj", "-o", "out"}, dir.path()).status, 0);
    EXPECT_TRUE(dir.exists("out/wedge.v2.qmx"));
    ASSERT_EQ(run_qmxtool({"import", "wedge.v2.obj", "-o", "."}, dir.path()).status, 0);
    // A name ending with "/" is a folder, also one that is not there.
    ProcessResult r = run_qmxtool({"import", "wedge.v2.obj", "-o", "none/"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(dir.exists("none/"));
    EXPECT_FALSE(dir.exists("none"));

    // An empty name is refused as polyfold refuses it.
    r = run_qmxtool({"import", "wedge.v2.obj", "-o", ""}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "qmxtool: --output needs a file or folder name, not an empty one (see qmxtool "
              "import --help)\n");

    dir.write("mesh.qmx.obj", fixture("wedge.obj"));
    r = run_qmxtool({"import", "mesh.qmx.obj", "-o", "mesh.qmx.obj"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the input file itself"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("mesh.qmx.obj").value_or(""), fixture("wedge.obj"));
}

// --all names the files as polyfold --all does: IN-NAME, names that
// collide once made safe numbered from -2, long ones cut to the folder's
// limit, and -o a folder that must be there.
TEST(ImportOutput, AllNamesTheFilesAsPolyfoldDoes) {
    const std::string long_name(300, 'x');
    const std::vector<std::string> names = {"Front_Wall", "Front*Wall", long_name + "a",
                                            long_name + "b", "Front_Wall-2"};
    std::string obj;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string z = std::to_string(i);
        obj += "o " + names[i] + "\nv 0 0 " + z + "\nv 5 0 " + z + "\nv 0 5 " + z + "\n";
        obj += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
               std::to_string(3 * i + 3) + "\n";
    }
    TempDir dir;
    dir.write("walls.v2.obj", obj);
    ProcessResult r = run_qmxtool({"import", "walls.v2.obj", "--list"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5) << r.out;

    ASSERT_TRUE(std::filesystem::create_directory(dir.file("out")));
    for (const bool into_folder : {false, true}) {
        SCOPED_TRACE(into_folder ? "into out" : "beside the input");
        std::vector<std::string> args{"import", "walls.v2.obj", "--all"};
        if (into_folder) {
            args.insert(args.end(), {"-o", "out"});
        }
        r = run_qmxtool(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("5 of 5 objects imported"), std::string::npos) << r.out;
        const std::string where = into_folder ? dir.file("out") : dir.path();
        const std::vector<std::string> bases =
            all_output_bases(names, where + "/walls.v2", std::nullopt);
        std::set<std::string> expected;
        for (const std::string& base : bases) {
            expected.insert(base.substr(where.size() + 1) + ".qmx");
        }
        std::set<std::string> made;
        for (const auto& entry : std::filesystem::directory_iterator(where)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("walls.v2-")) {
                made.insert(name);
            }
        }
        EXPECT_EQ(made, expected);
        EXPECT_TRUE(made.contains("walls.v2-Front_Wall.qmx"));
        EXPECT_TRUE(made.contains("walls.v2-Front_Wall-2.qmx"));
        EXPECT_TRUE(made.contains("walls.v2-Front_Wall-2-2.qmx"));
        const long name_max = pathconf(where.c_str(), _PC_NAME_MAX);
        for (const std::string& name : made) {
            EXPECT_LE(name.size() + 8, static_cast<std::size_t>(name_max)) << name;
        }
        // Each object's own triangle, at its own height, went into its file.
        EXPECT_EQ(read_mesh(dir.read(bases[1].substr(dir.path().size() + 1) + ".qmx").value_or(""))
                      .header.face_count,
                  1);
    }

    r = run_qmxtool({"import", "walls.v2.obj", "--all", "-o", "nowhere"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "qmxtool: with --all, --output names a folder, and there is none called nowhere "
              "(see qmxtool import --help)\n");
}

// import --help: every option on one line of its own, its description
// behind the names' column of 26 and at most 50 characters long.
TEST(ImportHelp, OneLinePerOptionWithin80Columns) {
    TempDir dir;
    const ProcessResult r = run_qmxtool({"import", "--help"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::set<std::string> options;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.starts_with("  -")) {
            options.insert(line.substr(2, line.find(' ', 2) - 2));
            EXPECT_GT(line.size(), 26u) << line;
            EXPECT_LE(line.size(), 76u) << line;
            EXPECT_TRUE(line[25] == ' ' && line[26] != ' ') << line;
        }
    }
    EXPECT_EQ(options.size(), 20u) << r.out;
    for (const char* option :
         {"--normals,--no-normals", "--normal-size", "--eye-distance", "--z-offset", "--scale",
          "--multiply", "--no-centre", "-o,--output", "--no-simplify"}) {
        EXPECT_TRUE(options.contains(option)) << option;
    }
}

// The numbers by polyfold's rules: the same named numbers give the very
// file polyfold writes. The import starts from the sample's Pyramid as
// polyfold reads it, at whole units and not centred, exported as glb.
TEST(ImportNumbers, TheNamedNumbersGivePolyfoldsFile) {
    TempDir dir;
    e2e::copy_sample(dir, "scene.asc");
    const auto polyfold = [&](const std::vector<std::string>& options,
                              const std::vector<std::string>& rest) {
        std::vector<std::string> args = options;
        args.insert(args.end(), rest.begin(), rest.end());
        const ProcessResult r = e2e::run_polyfold(args, dir.path(), "");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    };
    polyfold({"--no-centre"},
             {"--object", "Pyramid", "--no-normals", "-o", "raw.qmx", "scene.asc"});
    ASSERT_EQ(run_qmxtool({"export", "raw.qmx", "raw.glb"}, dir.path()).status, 0);

    struct Case {
        std::vector<std::string> options;
        std::int32_t normal_size, eye_distance, z_offset;  // the numbers that result
    };
    const std::vector<Case> cases = {
        {{}, 256, 256, 512},
        {{"--normal-size", "$200"}, 512, 256, 512},
        {{"--normal-size", "65535"}, -1, 256, 512},
        {{"--normal-size", "65536", "--eye-distance", "0", "--z-offset", "0"}, 256, 256, 512},
        {{"--normal-size=-$10", "--eye-distance", "$FFFFFFFF"}, -16, -1, 512},
        {{"--z-offset", "  -2147483648", "--eye-distance=+42"}, 256, 42, -2147483647 - 1},
        {{"--scale", "-3"}, 256, 256, 512},
        {{"--scale", "65538", "--normal-size", "100"}, 100, 256, 512},     // scale 2
        {{"--scale", "5", "--scale", "2", "--no-centre"}, 256, 256, 512},  // the last one counts
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& o : c.options) {
            shown += o + " ";
        }
        SCOPED_TRACE(shown);
        polyfold(c.options,
                 {"--object", "Pyramid", "--normals", "-o", "polyfold.qmx", "scene.asc"});
        std::vector<std::string> args{"import", "raw.glb", "-o", "import.qmx"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult r = run_qmxtool(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = dir.read("import.qmx").value_or("");
        EXPECT_EQ(bytes, dir.read("polyfold.qmx").value_or("-"));
        const qmx::Mesh m = read_mesh(bytes);
        EXPECT_EQ(m.header.eye_distance, c.eye_distance);
        EXPECT_EQ(m.header.z_offset, c.z_offset);
        // The base's normal lies on an axis: its length is the normal size.
        const double size = std::abs(c.normal_size);
        EXPECT_TRUE(std::any_of(
            m.face_normals.begin(), m.face_normals.end(),
            [size](const qmx::Triple& n) { return std::hypot(n.x, n.y, n.z) == size; }));
    }
}

// A value that polyfold refuses is the same usage error from the import.
TEST(ImportNumbers, AValuePolyfoldRefusesIsTheSameUsageError) {
    const std::vector<std::vector<std::string>> cases = {
        {"--normal-size", "abc"},
        {"--eye-distance=1.5"},
        {"--z-offset", "2147483648"},
        {"--scale", ""},
        {"--scale", "2", "--scale", "12x"},
        {"--multiply", "0"},
        {"--multiply", "$10"},
        {"--multiply", "2147483648"},
        {"--normal-size", "$1FFFFFFFF"},
    };
    TempDir dir;
    e2e::copy_sample(dir, "scene.asc");
    dir.write("wedge.obj", fixture("wedge.obj"));
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> args = options;
        args.push_back("scene.asc");
        const ProcessResult p = e2e::run_polyfold(args, dir.path(), "");
        ASSERT_EQ(p.status, 1);
        const std::string prefix = "polyfold: ", suffix = " (see polyfold --help)\n";
        ASSERT_TRUE(p.err.starts_with(prefix) && p.err.ends_with(suffix)) << p.err;
        const std::string error =
            p.err.substr(prefix.size(), p.err.size() - prefix.size() - suffix.size());

        args = {"import", "wedge.obj", "-o", "out.qmx"};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qmxtool: " + error + " (see qmxtool import --help)\n");
        EXPECT_FALSE(dir.exists("out.qmx"));
    }
}

// A crate modelled in metres (0.29 by 0.5 by 0.05) loses its faces at whole
// units: the import prints polyfold's warning line for the same crate in
// an .asc file, and the --multiply it names keeps every face; both give
// polyfold's file (the OBJ's faces use the vertices in their order, so the
// joining keeps it).
TEST(ImportWarning, MetresGetPolyfoldsWarningAndItsMultiplyKeepsTheFaces) {
    const std::vector<std::array<const char*, 3>> corners = {
        {"0", "0", "0"},    {"0.29", "0", "0"},    {"0.29", "0.5", "0"},    {"0", "0.5", "0"},
        {"0", "0", "0.05"}, {"0.29", "0", "0.05"}, {"0.29", "0.5", "0.05"}, {"0", "0.5", "0.05"}};
    const std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7},
                                                   {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                                   {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::string obj = "o Crate\n";
    std::vector<std::string> asc = {support::named_object("Crate"), support::tri_mesh_line(8, 12),
                                    "Vertex list:"};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [x, y, z] = corners[i];
        obj += std::string("v ") + x + " " + y + " " + z + "\n";
        asc.push_back("Vertex " + std::to_string(i) + ": X: " + x + " Y: " + y + " Z: " + z);
    }
    asc.emplace_back("Face list:");
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto& [a, b, c] = faces[i];
        obj += "f " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " +
               std::to_string(c + 1) + "\n";
        asc.push_back("Face " + std::to_string(i) + ": A:" + std::to_string(a) +
                      " B:" + std::to_string(b) + " C:" + std::to_string(c) + " AB:1 BC:1 CA:1");
    }
    TempDir dir;
    dir.write("crate.obj", obj);
    dir.write("crate.asc", support::join(asc));

    const auto polyfold = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--object", "Crate", "--normals", "-o", "p.qmx", "crate.asc"});
        const ProcessResult p = e2e::run_polyfold(args, dir.path(), "");
        EXPECT_EQ(p.status, 0) << p.out << p.err;
        return p;
    };
    const std::string warning =
        "Warning: 12 of 12 faces of Crate have no area in whole units; --multiply 100 keeps them";
    EXPECT_EQ(polyfold({}).err, warning + "\n");

    ProcessResult r = run_qmxtool({"import", "crate.obj"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(warning + "\n")) << r.out;
    EXPECT_NE(r.out.find("; 12 degenerate faces\n"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("crate.qmx"), dir.read("p.qmx"));

    // At 10 the crate's depth is still 0: the warning names 100 again.
    r = run_qmxtool({"import", "crate.obj", "--multiply", "10"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Warning: 8 of 12 faces")) << r.out;
    EXPECT_NE(r.out.find("--multiply 100 keeps them\n"), std::string::npos) << r.out;

    r = run_qmxtool({"import", "crate.obj", "--multiply", "100"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; 0 degenerate faces\n"), std::string::npos) << r.out;
    EXPECT_EQ(polyfold({"--multiply", "100"}).err, "");
    EXPECT_EQ(dir.read("crate.qmx"), dir.read("p.qmx"));
    const qmx::Mesh m = read_mesh(dir.read("crate.qmx").value_or(""));
    for (const qmx::Triple& n : m.face_normals) {
        EXPECT_NE(key(n), (Key{0, 0, 0}));
    }
}

}  // namespace
}  // namespace polyfold::qmxtool_test
