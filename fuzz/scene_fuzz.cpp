// libFuzzer target: any bytes as a scene file, through every phase that
// reads or computes (scan, mesh reading, centring, normals, the file
// header), the phases up to the normals through tests/support/pipeline,
// which this target compiles in. The header pass over chunks, cut where the
// bytes say, must find what the plain pass finds, and the pass's two
// readings must agree with each other. Build with clang:
// cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPOLYFOLD_FUZZ=ON, then
// ./build-fuzz/polyfold_scene_fuzz -max_total_time=60.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "base/run_error.h"
#include "base/settings.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"
#include "tests/support/pipeline.h"

namespace {

const std::string& scene_path() {
    static const std::string path = [] {
        char name[] = "/tmp/polyfold-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path;
}

void compare_chunked_pass(const std::string& path, const std::uint8_t* data, std::size_t size,
                          bool lenient) {
    using namespace polyfold;
    std::vector<std::uint64_t> cuts;
    for (std::size_t k = 1; k <= 3 && k < size; ++k) {
        cuts.push_back(size * k / 4 + data[k] % 16);
    }
    std::sort(cuts.begin(), cuts.end());
    // Small reads split the chunks too.
    if (support::plain_header_pass(path, lenient) !=
        support::header_pass_cut_at(path, lenient, cuts, 1 + data[0] % 64)) {
        std::abort();
    }
}

// The two readings of one pass against each other: the lenient finding is
// the same whichever reading is handed over, it counts the lenient one's
// objects, and the lenient reading finds more than the strict one only when
// it says why the strict one passes some over.
void compare_readings(const std::string& path) {
    using namespace polyfold;
    const support::HeaderPass strict = support::plain_header_pass(path, false);
    const support::HeaderPass lenient = support::plain_header_pass(path, true);
    const LenientFinding& finding = strict.finding;
    const bool says_why =
        finding.apart || finding.behind_header || !finding.spelled_otherwise.empty();
    if (lenient.finding != finding || finding.objects != lenient.headers.size() ||
        (lenient.headers.size() > strict.headers.size() && !says_why)) {
        std::abort();
    }
}

// The directory holds every object the pass hands over, and an entry for
// each that is not joined into the one in front, with its counts.
void compare_directory(const std::string& path, const polyfold::ObjectDirectory& dir,
                       bool lenient) {
    using namespace polyfold;
    const support::HeaderPass pass = support::plain_header_pass(path, lenient);
    if (pass.headers.size() != dir.objects.size()) {
        std::abort();
    }
    const ObjectEntry* entry = dir.first;
    std::size_t i = 0;
    for (const SceneObject& o : dir.objects) {
        const support::PassedHeader& h = pass.headers[i++];
        if (o.name != h.name || o.line != h.line || o.line_offset != h.offset ||
            o.declared_vertices != h.vertices || o.declared_faces != h.faces ||
            (o.entry != nullptr && o.entry->Name != o.name)) {
            std::abort();
        }
        if (!o.joined) {
            if (o.entry != entry || whole_line(*entry) != o.line ||
                entry->declared_vertices != o.declared_vertices ||
                entry->declared_faces != o.declared_faces) {
                std::abort();
            }
            entry = entry->next;
        }
    }
    if (entry != nullptr) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace polyfold;
    const std::string& path = scene_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::abort();
    }
    MemoryMeter meter;
    meter.available_at_start = std::int64_t{64} << 20;  // keeps a hostile count cheap
    ObjectDirectory dir;
    dir.meter = &meter;
    // The size picks the reading's variants: lenient headers, a multiplier.
    const bool lenient = size % 2 == 1;
    try {
        if (size > 0) {
            compare_chunked_pass(path, data, size, lenient);
        }
        compare_readings(path);
        const support::SceneScan scan = support::scan_scene(path, dir, lenient);
        compare_directory(path, dir, lenient);
        if (scan == support::SceneScan::scanned) {
            ConversionSettings settings;
            settings.input_path = path;
            settings.scale = static_cast<std::int16_t>(size % 5 == 0 ? -3 : 1);
            settings.multiply = size % 7 == 0 ? 2147483647 : size % 7 == 1 ? 1000 : 0;
            const auto normal_size = static_cast<std::int16_t>(size % 3 == 0 ? -32768 : 256);
            for (const ObjectEntry* e : support::convert_every_object(dir, settings, normal_size)) {
                const auto header = qmx::encode_header(mesh_header(e->Name, *e, settings));
                if (header[10] != 14) {
                    std::abort();
                }
            }
        }
    } catch (const RuntimeError& error) {
        if (error.status != kStatusOutOfMemory) {
            std::abort();  // reading a file that exists must not fail
        }
    }
    release_all(dir);
    if (meter.held != 0) {
        std::abort();
    }
    return 0;
}
