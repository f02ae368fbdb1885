// Damaged and hostile scene files: every phase from the scan to the written
// mesh must finish on them without a crash, a hang or undefined behaviour
// (the sanitizer build runs this too), and what it writes must still be a
// well-formed mesh file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <random>
#include <string>

#include "base/settings.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"
#include "tests/support/mesh_fixture.h"
#include "tests/support/pipeline.h"
#include "tests/support/scene_text.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::SceneScan;
using support::TempDir;

struct Outcome {
    int entries = 0;
    int files_written = 0;
};

// Runs every phase on `scene` for every object in it, as the program would
// for each possible choice, with normals, and writes each converted object.
// Returns what happened.
Outcome convert_and_write_every_object(const TempDir& dir, const std::string& scene,
                                       std::int16_t scale) {
    const std::string path = dir.write("scene.asc", scene);
    Outcome outcome;
    MemoryMeter meter;
    meter.available_at_start = std::int64_t{1} << 32;
    ObjectDirectory directory;
    directory.meter = &meter;
    const SceneScan scan = support::scan_scene(path, directory);
    EXPECT_NE(scan, SceneScan::not_opened);
    if (scan != SceneScan::scanned) {
        return outcome;
    }
    for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next) {
        ++outcome.entries;
    }
    ConversionSettings settings;
    settings.input_path = path;
    settings.output_path = dir.file("out.qmx");
    settings.scale = scale;
    for (ObjectEntry* e : support::convert_every_object(directory, settings, 256)) {
        EXPECT_EQ(write_mesh_file(settings, e->Name, *e), WriteResult::written);
        struct stat st {};
        EXPECT_EQ(::stat(dir.file("out.qmx").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 24 + 24 * vertex_total(*e) + 24 * face_total(*e));
        // Every normal component stays within the normal size.
        for (const Vec3& n : support::vertex_normals(*e)) {
            EXPECT_LE(std::abs(n.x), 256);
            EXPECT_LE(std::abs(n.y), 256);
            EXPECT_LE(std::abs(n.z), 256);
        }
        ++outcome.files_written;
    }
    release_all(directory);
    EXPECT_EQ(meter.held, 0);
    return outcome;
}

TEST(DamagedScene, SampleSceneConvertsEveryObject) {
    TempDir dir;
    const std::string scene = support::sample_scene();
    const Outcome outcome = convert_and_write_every_object(dir, scene, 1);
    EXPECT_EQ(outcome.entries, 3);
    EXPECT_EQ(outcome.files_written, 3);
}

TEST(DamagedScene, RandomDamageNeverBreaksAPhase) {
    TempDir dir;
    const std::string sample = support::sample_scene();
    // Bytes that matter to the reader: line ends, Ctrl-Z, quotes, colons,
    // signs, digits, the pair letters, and anything at all.
    const std::string interesting = "\r\n\x1a\":-+0123456789XYZABC $\t";
    std::mt19937 random(20261222);  // fixed: a failure can be replayed
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        std::string scene = sample;
        const int edits = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < edits; ++i) {
            const std::size_t at = random() % scene.size();
            switch (random() % 5) {
                case 0:
                    scene[at] = interesting[random() % interesting.size()];
                    break;
                case 1:
                    scene[at] = static_cast<char>(random() % 256);
                    break;
                case 2:
                    scene.erase(at, random() % 40);
                    break;
                case 3:
                    scene.insert(at, std::string(1 + random() % 300, '9'));
                    break;
                default:
                    scene.resize(at);  // truncated
                    break;
            }
            if (scene.empty()) {
                scene.push_back('x');
            }
        }
        const std::int16_t scale = round % 7 == 0 ? -1 : 1;
        written += convert_and_write_every_object(dir, scene, scale).files_written;
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
    // The damage leaves many objects intact: the loop did convert some.
    EXPECT_GT(written, 0);
}

TEST(DamagedScene, ExtremeNumbersStayDefined) {
    TempDir dir;
    const std::string scene =
        "Named object: \"Far\"\r\n"
        "Tri-mesh, Vertices: 3     Faces: 2\r\n"
        "Vertex list:\r\n"
        "Vertex 0: X: -2147483647 Y: 2147483647 Z: 0\r\n"
        "Vertex 1: X: 2147483647 Y: -2147483647 Z: 2147483647\r\n"
        "Vertex 2: X: 99999999999 Y: -2147483648 Z: -2147483647\r\n"
        "Face list:\r\n"
        "Face 0: A:0 B:1 C:2\r\n"
        "Face 1: A:2147483647 B:1 C:0\r\n";
    const Outcome outcome = convert_and_write_every_object(dir, scene, 1);
    EXPECT_EQ(outcome.entries, 1);
    EXPECT_EQ(outcome.files_written, 0);  // face 1 names no vertex
}

}  // namespace
}  // namespace polyfold
