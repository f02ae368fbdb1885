/*
 * Throws RuntimeError by value: a system failure keeps its error number as the status, while both
 * memory failures share one status and differ in text.
 */
#include "base/run_error.h"

#include <cstring>

namespace polyfold {

void throw_os_error(int err, const std::string& what) {
    std::string text = std::strerror(err);
    if (!what.empty()) {
        text += " (" + what + ")";
    }
    throw RuntimeError{err, text, true};
}

void throw_out_of_memory() {
    throw RuntimeError{kStatusOutOfMemory, "out of memory for a record", true};
}

void throw_memory_used_up() {
    throw RuntimeError{kStatusOutOfMemory, "no memory left for a record", true};
}

}  // namespace polyfold
