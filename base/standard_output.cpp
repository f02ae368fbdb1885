#include "base/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/run_error.h"
#include "base/write_all.h"

namespace polyfold {

namespace {

[[noreturn]] void fail_standard_output(int err) {
    if (err == EPIPE) {
        throw RuntimeError{kStatusReaderGone, "", false};
    }
    throw_write_error(err, "writing standard output");
}

}  // namespace

void write_standard_output(std::string_view bytes) {
    if (const int err = write_all(STDOUT_FILENO, bytes.data(), bytes.size()); err != 0) {
        fail_standard_output(err);
    }
}

void finish_standard_output() {
    // A write that failed before (at a flush of the command's own, or at
    // std::endl) has left its error number, and stdio its error flag; stdio
    // has dropped what it could not write, so the flush below then writes
    // nothing and leaves the number as it is.
    const int earlier = errno;
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int now = errno;
    if (flushed && !std::ferror(stdout) && !std::cout.fail()) {
        errno = earlier;
        return;
    }
    const int err = now != 0 ? now : earlier;
    fail_standard_output(err != 0 ? err : EIO);
}

}  // namespace polyfold
