// Benchmarks of qmxtool's render on meshes that overlap themselves, each at
// 640x480 unless its name says otherwise:
//   ./build/qmxtool_bench
//   ./build/qmxtool_bench --benchmark_filter=Repeat
// Repeat: one picture-filling face 65,535 times. Nearer: 21,845
// picture-filling faces, each nearer than the one before. Circle: 65,535
// faces between the vertices of a circle of 65,535, a third of it apart
// (picture-filling, tilted, each three times in turn). Crossing: 21,845
// faces whose near corners come farther as their far corners come nearer,
// so that nearest first each one still covers half of the picture (the
// work's cap leaves most of them out). Sphere: 65,024 faces of a sphere,
// framed by --fit, the ordinary case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "qmx/layout.h"
#include "qmx/reader.h"
#include "qmxtool/render.h"

namespace {

// Collects a mesh piece by piece, with one normal kept for each position and each face. Both
// counts must stay within 65,535, because done() narrows them to 16 bits for the header.
struct Builder {
    qmx::Mesh mesh;

    std::int32_t vertex(qmx::Triple p, qmx::Triple n = {0, 0, -256}) {
        mesh.positions.push_back(p);
        mesh.vertex_normals.push_back(n);
        return static_cast<std::int32_t>(mesh.positions.size() - 1);
    }
    // The corner indices are stored unchecked. No scene below passes a normal, so their face
    // normals are all zero.
    void face(std::int32_t a, std::int32_t b, std::int32_t c, qmx::Triple n = {0, 0, 0}) {
        mesh.faces.push_back({a, b, c});
        mesh.face_normals.push_back(n);
    }
    // Takes the header and size from the final counts, so it comes after the last vertex and face.
    // The caller gets a copy; the builder keeps its own mesh.
    qmx::Mesh done(const std::string& name) {
        mesh.has_header = true;
        mesh.header = qmx::make_header(name, static_cast<std::uint16_t>(mesh.positions.size()),
                                       static_cast<std::uint16_t>(mesh.faces.size()), 256, 512);
        mesh.size = qmx::file_size(mesh.positions.size(), mesh.faces.size());
        return mesh;
    }
};

qmx::Mesh repeat() {
    Builder b;
    const std::int32_t a = b.vertex({-4000, -2000, 0}), c = b.vertex({4000, -2000, 0}),
                       d = b.vertex({0, 4000, 0});
    // Three vertices serve all 65,535 faces, the most that the 16-bit count can hold.
    for (int i = 0; i < 65535; ++i) {
        b.face(a, c, d);
    }
    return b.done("Repeat");
}

qmx::Mesh nearer() {
    Builder b;
    for (int k = 0; k < 21845; ++k) {
        // The corners grow with 512 + z, in whole steps: z runs from 21,845, where s is 22357 / 64
        // = 349, down to 1, where s is 8.
        const std::int32_t z = 21845 - k, s = (512 + z) / 64;
        const std::int32_t first = b.vertex({-500 * s, -250 * s, z});
        b.vertex({500 * s, -250 * s, z});
        b.vertex({0, 500 * s, z});
        b.face(first, first + 1, first + 2);
    }
    return b.done("Nearer");
}

qmx::Mesh circle() {
    Builder b;
    const int n = 65535;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        b.vertex({static_cast<std::int32_t>(std::lround(6000 * std::cos(a))),
                  static_cast<std::int32_t>(std::lround(6000 * std::sin(a))), i % 300});
    }
    for (int i = 0; i < n; ++i) {
        // n divides by 3 exactly, so the steps are 21,845 and 43,690, and faces 0, 21,845 and
        // 43,690 share their corners in rotated order. The depths of i % 300 give the tilt: face 0
        // has 0, 245 and 190.
        b.face(i, (i + n / 3) % n, (i + 2 * (n / 3)) % n);
    }
    return b.done("Circle");
}

qmx::Mesh crossing() {
    Builder b;
    for (int k = 0; k < 21845; ++k) {
        // The two depths meet at k = 20,000, both at 200,000; after that the first corner is the
        // farthest.
        const std::int32_t first = b.vertex({-40000, -40000, 10 * k});
        b.vertex({80000, -40000, 400000 - 10 * k});
        b.vertex({-40000, 80000, 400000 - 10 * k});
        b.face(first, first + 1, first + 2);
    }
    return b.done("Crossing");
}

qmx::Mesh sphere() {
    Builder b;
    const int rings = 128, segments = 254;
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings;
        // Every ring, the poles included, has 254 vertices of its own: 129 * 254 = 32,766 in all.
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * std::numbers::pi * j / segments;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                         z = std::sin(theta) * std::sin(phi);
            const auto at = [](double v, double scale) {
                return static_cast<std::int32_t>(std::lround(v * scale));
            };
            b.vertex({at(x, 2000), at(y, 2000), at(z, 2000)}, {at(x, 256), at(y, 256), at(z, 256)});
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // The modulo closes the ring: for i = 0 and j = 253, a is 253 and c is 0. At a pole,
            // one triangle of each pair has two corners in the same place and so no area.
            const int a = i * segments + j, c = i * segments + (j + 1) % segments;
            b.face(a, c, c + segments);
            b.face(a, c + segments, a + segments);
        }
    }
    return b.done("Sphere");
}

void render(benchmark::State& state, const qmx::Mesh& mesh, polyfold::qmxtool::View view) {
    std::size_t left_out = 0;
    // The preview lives for one iteration, so freeing it is timed too; left_out keeps the last
    // iteration's figure.
    for (auto _ : state) {
        const polyfold::qmxtool::Preview p = polyfold::qmxtool::render_preview(mesh, view);
        left_out = p.left_out_faces;
        benchmark::DoNotOptimize(p.image.rgb.data());
    }
    state.counters["faces"] = static_cast<double>(mesh.faces.size());
    state.counters["left_out"] = static_cast<double>(left_out);
}

void BM_RenderRepeat(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the mesh is built once, ahead of the timed loop.
    static const qmx::Mesh mesh = repeat();
    render(state, mesh, {});
}
void BM_RenderNearer(benchmark::State& state) {
    static const qmx::Mesh mesh = nearer();
    render(state, mesh, {});
}
void BM_RenderCircle(benchmark::State& state) {
    static const qmx::Mesh mesh = circle();
    render(state, mesh, {});
}
void BM_RenderCrossing(benchmark::State& state) {
    static const qmx::Mesh mesh = crossing();
    render(state, mesh, {});
}
void BM_RenderSphereFit(benchmark::State& state) {
    static const qmx::Mesh mesh = sphere();
    polyfold::qmxtool::View view;
    view.fit = true;
    render(state, mesh, view);
}
void BM_RenderSphereFit1600x1200(benchmark::State& state) {
    static const qmx::Mesh mesh = sphere();
    polyfold::qmxtool::View view;
    view.fit = true;
    // 1,920,000 pixels, 6.25 times those of 640x480.
    view.width = 1600;
    view.height = 1200;
    render(state, mesh, view);
}

BENCHMARK(BM_RenderRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderNearer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCircle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSphereFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSphereFit1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the namespaces because it defines the program's main.
BENCHMARK_MAIN();
