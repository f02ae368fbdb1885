// libFuzzer target: any bytes as a scene file, through every phase that
// reads or computes (scan, counts, mesh reading, centring, normals, the file
// header). Build with clang: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
// -DPOLYFOLD_FUZZ=ON, then ./build-fuzz/polyfold_scene_fuzz -max_total_time=60.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "base/run_error.h"
#include "base/settings.h"
#include "mesh/geometry.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"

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
        TextFile file;
        if (!open_text_file(file, path)) {
            std::abort();  // it was written just now
        }
        if (!scan_directory(file, dir, lenient)) {
            if (!lenient) {
                find_lenient_objects(path);
            }
            release_all(dir);
            return 0;
        }
        read_declared_counts(path, dir);
        read_whole_counts(path, dir);
        ConversionSettings settings;
        settings.input_path = path;
        settings.scale = static_cast<std::int16_t>(size % 5 == 0 ? -3 : 1);
        settings.multiply = size % 7 == 0 ? 2147483647 : size % 7 == 1 ? 1000 : 0;
        for (ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
            if (read_entry_mesh(dir, *e, settings) != MeshReadResult::complete ||
                center_mesh(*e) != CenterResult::centred || find_bad_face(*e)) {
                continue;
            }
            compute_normals(*e, static_cast<std::int16_t>(size % 3 == 0 ? -32768 : 256));
            const auto header = encode_header(e->Name, *e, settings);
            if (header[10] != 14) {
                std::abort();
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
