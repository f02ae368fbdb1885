/*
 * Installs a new-handler backed by one spare block: the first refusal spends it and becomes an
 * ordinary exception, later ones end the process directly.
 */
#include "base/out_of_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

#include "base/run_error.h"
#include "base/signals.h"

namespace polyfold {

namespace {

// Enough for the exception objects, the texts and the console's last flush
// of a report.
constexpr std::size_t kReserveBytes = 64 * 1024;

void* reserve = nullptr;

void on_refused_allocation() {
    if (reserve != nullptr) {
        std::free(reserve);
        // Cleared before the throw, so that a refusal while the exception is under way takes the
        // exit path instead of freeing the block twice.
        reserve = nullptr;
        throw std::bad_alloc();
    }
    exit_out_of_memory();
}

}  // namespace

void install_out_of_memory_handler() {
    reserve = std::malloc(kReserveBytes);
    std::set_new_handler(on_refused_allocation);
}

void exit_out_of_memory() noexcept {
    restore_terminal_for_exit();
    remove_file_for_termination();
    static constexpr char kReport[] = "Runtime error 203: out of memory\n";
    const char* left = kReport;
    std::size_t size = sizeof kReport - 1;
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, left, size);
        if (n <= 0) {
            // A report that cannot be written is given up; the exit status still tells.
            break;
        }
        left += n;
        size -= static_cast<std::size_t>(n);
    }
    _exit(kStatusOutOfMemory);
}

}  // namespace polyfold
