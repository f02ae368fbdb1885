/*
 * Turns error numbers and memory refusals into a thrown RuntimeError; a failed write is first
 * sorted for the short-write cases, and what remains goes the general way.
 */
#include "base/run_error.h"

#include <cerrno>
#include <cstring>

#include "base/write_all.h"

namespace polyfold {

void throw_os_error(int err, const std::string& what) {
    std::string text = std::strerror(err);
    if (!what.empty()) {
        text += " (" + what + ")";
    }
    throw RuntimeError{err, text, true};
}

void throw_write_error(int err, const std::string& what) {
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
        throw RuntimeError{kStatusShortWrite, "disk full (" + what + ")", true};
    }
    // Tested before the fallback because the value is -1, not an error number that strerror could
    // describe.
    if (err == kWriteStoredNothing) {
        throw RuntimeError{kStatusShortWrite, "short write (" + what + ")", true};
    }
    throw_os_error(err, what);
}

void throw_out_of_memory() {
    throw RuntimeError{kStatusOutOfMemory, "out of memory for a record", true};
}

void throw_memory_used_up() {
    throw RuntimeError{kStatusOutOfMemory, "no memory left for a record", true};
}

}  // namespace polyfold
