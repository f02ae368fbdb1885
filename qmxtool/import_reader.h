// Reading a file to import with assimp, in a child process of its own:
// assimp crashes, trips its assertions or runs on for ever on some damaged
// files, so the reading runs under a CPU-time and a memory limit and its
// end, whatever it is, becomes an answer of the parent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qmxtool/import_scene.h"

namespace polyfold::qmxtool {

struct ReaderLimits {
    std::int32_t cpu_seconds = 60;   // CPU time of the child; its wall-clock time may be twice that
    std::int32_t memory_mib = 4096;  // address space of the child (not under the sanitizers)
    bool verbose = false;            // assimp's log on standard error; otherwise nowhere
};

// The scene, or one line (without the file's name) that says why there is
// none: assimp's own error, a crash, a limit reached, an answer that does
// not hold together.
struct SceneReading {
    std::optional<ImportScene> scene;
    std::string problem;
};

SceneReading read_scene_in_child(const std::string& path, const ReaderLimits& limits);

}  // namespace polyfold::qmxtool
