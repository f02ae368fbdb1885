// libFuzzer target: any bytes as a file to import, read by assimp in the
// import's child process, and then joined, simplified and turned into the
// converter's integers. assimp crashing, tripping an assertion or running
// past its CPU limit is the child's end that the parent reports, not a
// finding: only a fault of the import's own code (the parent's check of the
// child's answer, the joining, the simplification, the numbers) is. The
// same bytes also go straight to the check of the child's answer, which
// must take any bytes and give back exactly what it read.
// Build with clang: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
// -DPOLYFOLD_FUZZ=ON, then ./build-fuzz/import_fuzz -max_total_time=60.
// The first byte chooses the extension, which assimp goes by.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qmxtool/import.h"
#include "qmxtool/import_mesh.h"
#include "qmxtool/import_reader.h"
#include "qmxtool/import_scene.h"

namespace {

using namespace polyfold::qmxtool;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& work_folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/qmxtool-import-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        check(made != nullptr);
        return std::string(made);
    }();
    return folder;
}

void check_answer_reading(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedScene decoded = decode_scene(bytes);
    check(decoded.scene.has_value() == decoded.problem.empty());
    if (decoded.scene) {
        check(encode_scene(*decoded.scene) == bytes);
    }
}

void check_object(const ImportObject& object) {
    JoinedMesh mesh = join_objects({&object});
    check(mesh.positions.size() <= mesh.source_vertices);
    for (const Triangle& t : mesh.faces) {
        for (const std::uint32_t i : t) {
            check(i < mesh.positions.size());
        }
    }
    // A small limit, so that the fuzzer's little meshes are simplified too.
    constexpr std::int32_t kMost = 16;
    if (mesh.faces.size() > kMost || mesh.positions.size() > kMost) {
        const Simplification s = simplify_to_fit(mesh, kMost, kMost);
        if (s.done) {
            check(mesh.faces.size() <= kMost && mesh.positions.size() <= kMost);
        }
    }
    for (const Position& p : mesh.positions) {
        for (const float v : p) {
            qmx_coordinate(v, 1000, 1);
            qmx_coordinate(v, 0, -3);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_answer_reading(data, size);
    if (size == 0) {
        return 0;
    }
    static const char* const kExtensions[] = {".obj",  ".ply", ".stl", ".off",
                                              ".gltf", ".glb", ".3ds", ".dae"};
    const std::string path =
        work_folder() + "/mesh" + kExtensions[data[0] % (sizeof kExtensions / sizeof *kExtensions)];
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(data + 1, 1, size - 1, file) == size - 1);
    check(std::fclose(file) == 0);

    const SceneReading reading = read_scene_in_child(path, ReaderLimits{1, 1024, false});
    check(reading.scene.has_value() || !reading.problem.empty());
    if (reading.scene) {
        for (const ImportObject& object : reading.scene->objects) {
            check_object(object);
        }
    }
    unlink(path.c_str());
    return 0;
}
