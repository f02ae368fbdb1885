// Benchmarks of the conversion's phases on generated scenes:
//   ./build/polyfold_bench                 (all)
//   ./build/polyfold_bench --benchmark_filter=Scan
// The large scene (1,000 objects, about 300 MB) is written once to the
// temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "base/settings.h"
#include "mesh/geometry.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"
#include "output/output_names.h"

namespace polyfold {
namespace {

struct GeneratedScene {
    std::string path;
    int objects = 0;
    int vertices_per_object = 0;
    std::size_t bytes = 0;
};

// Writes a scene of `objects` Tri-mesh objects, each a strip of triangles
// with `vertices` vertices, in the 3D Studio layout with CR LF line ends.
GeneratedScene write_scene(int objects, int vertices) {
    GeneratedScene scene;
    scene.objects = objects;
    scene.vertices_per_object = vertices;
    char dir_template[] = "/tmp/polyfold-bench-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        std::abort();
    }
    scene.path = std::string(dir) + "/scene.asc";
    std::FILE* f = std::fopen(scene.path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    const int faces = vertices - 2;
    for (int o = 0; o < objects; ++o) {
        std::fprintf(f,
                     "Named object: \"Object%04d\"\r\nTri-mesh, Vertices: %d     Faces: %d\r\n"
                     "Vertex list:\r\n",
                     o, vertices, faces);
        for (int v = 0; v < vertices; ++v) {
            std::fprintf(f, "Vertex %d:  X: %d.250000     Y: %d.500000     Z: -%d.750000\r\n", v,
                         v * 3 + o, (v % 97) * 11, (v % 13) * 7);
        }
        std::fprintf(f, "Face list:\r\n");
        for (int t = 0; t < faces; ++t) {
            std::fprintf(f,
                         "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\r\nMaterial:\"WHITE\"\r\n"
                         "Smoothing:  1\r\n",
                         t, t, t + 1, t + 2);
        }
        std::fprintf(f, "\r\n");
    }
    scene.bytes = static_cast<std::size_t>(std::ftell(f));
    std::fclose(f);
    return scene;
}

const GeneratedScene& large_scene() {
    static const GeneratedScene scene = [] {
        GeneratedScene s = write_scene(1000, 2500);
        std::atexit([] {
            const std::string& p = large_scene().path;
            std::remove(p.c_str());
            rmdir(p.substr(0, p.rfind('/')).c_str());
        });
        return s;
    }();
    return scene;
}

void scan(const GeneratedScene& scene, ObjectDirectory& dir) {
    TextFile file;
    if (!open_text_file(file, scene.path)) {
        std::abort();
    }
    scan_directory(file, dir);
}

// One pass over the whole file, which also takes each object's counts.
void BM_ScanDirectory(benchmark::State& state) {
    const GeneratedScene& scene = large_scene();
    for (auto _ : state) {
        ObjectDirectory dir;
        scan(scene, dir);
        benchmark::DoNotOptimize(dir.last);
        release_all(dir);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene.bytes));
}
BENCHMARK(BM_ScanDirectory)->Unit(benchmark::kMillisecond);

// Reading the last object goes straight to its Tri-mesh line.
void BM_ReadLastObject(benchmark::State& state) {
    const GeneratedScene& scene = large_scene();
    ObjectDirectory dir;
    scan(scene, dir);
    ConversionSettings settings;
    settings.input_path = scene.path;
    const std::string name = dir.last->Name;
    for (auto _ : state) {
        read_entry_mesh(dir, *find_entry(dir, name), settings);
        state.PauseTiming();
        // Give the records back so that every iteration reads the same object afresh.
        release_records(dir, *dir.last);
        state.ResumeTiming();
    }
    release_all(dir);
}
BENCHMARK(BM_ReadLastObject)->Unit(benchmark::kMillisecond);

// Centring, normals and writing for one object of `range(0)` vertices.
void BM_NormalsAndWrite(benchmark::State& state) {
    const auto vertices = static_cast<std::int32_t>(state.range(0));
    ObjectDirectory dir;
    ObjectEntry& e = append_entry(dir, "Strip", 2, 0);
    for (std::int32_t v = 0; v < vertices; ++v) {
        append_vertex(dir, e, v * 3, (v % 97) * 11, -(v % 13) * 7);
    }
    for (std::int32_t t = 0; t + 2 < vertices; ++t) {
        append_face(dir, e, t, t + 1, t + 2);
    }
    char dir_template[] = "/tmp/polyfold-bench-XXXXXX";
    const std::string out_dir = mkdtemp(dir_template);
    const std::string base = out_dir + "/strip";
    ConversionSettings settings;
    settings.input_path = "/nonexistent.asc";
    settings.output_path = base + ".qmx";
    for (auto _ : state) {
        center_mesh(e);
        compute_normals(e, 256);
        write_mesh_file(settings, "Strip", e);
    }
    std::remove((base + ".qmx").c_str());
    rmdir(out_dir.c_str());
    release_all(dir);
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_NormalsAndWrite)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The file names of --all for 30,000 objects named A, B, A, B, ...: every
// name but the first two collides with an earlier one.
void BM_AllOutputBases(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 30000; ++i) {
        names.push_back(i % 2 == 0 ? "A" : "B");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(all_output_bases(names, "scene", std::nullopt));
    }
}
BENCHMARK(BM_AllOutputBases)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace polyfold

BENCHMARK_MAIN();
