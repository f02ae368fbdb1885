/*
 * Backs a console with two in-memory files, one filled beforehand with the test's keys and one
 * that collects the output. The constructor creates both and passes their descriptors to
 * open_console, and the destructor closes them. take_output flushes the console, then reads the
 * output file from where the previous call stopped.
 */
#include "console/console_testing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"

namespace polyfold {

namespace {

int memory_file(const char* name) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        throw_os_error(errno, "memfd_create");
    }
    return fd;
}

// The keys of a test, in a file read from its start.
int input_file(const std::string& keys) {
    // Writing leaves the file offset behind the last key, so it goes back to 0; otherwise the
    // first read would meet the end of the file.
    const int fd = memory_file("polyfold-test-input");
    // A file in memory takes the whole write or fails.
    if (::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        throw_os_error(errno, "writing the keys of a test console");
    }
    return fd;
}

}  // namespace

TestConsole::TestConsole(const TestConsoleSetup& setup)
    : out_fd(memory_file("polyfold-test-output")), in_fd(input_file(setup.input)) {
    open_console(console, {.renderer = setup.renderer,
                           .rows = setup.rows,
                           .out_fd = out_fd,
                           .in_fd = in_fd,
                           .in_is_terminal = setup.in_is_terminal,
                           .out_is_terminal = setup.out_is_terminal,
                           .out_columns = setup.out_columns});
}

TestConsole::~TestConsole() {
    ::close(out_fd);
    ::close(in_fd);
}

std::string take_output(TestConsole& test) {
    flush(test.console);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // pread takes its own offset and leaves the descriptor's alone, so reading back does not
        // disturb where the console writes next. With 10 bytes taken, the next call starts at
        // offset 10.
        const ssize_t n =
            ::pread(test.out_fd, buffer, sizeof buffer, static_cast<off_t>(test.taken));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw_os_error(errno, "pread");
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        test.taken += static_cast<std::size_t>(n);
    }
}

}  // namespace polyfold
