#include "base/out_of_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

#include "base/run_error.h"
#include "base/signals.h"
#include "base/write_all.h"

namespace polyfold {

namespace {

// Enough for the exception objects, the texts and the console's last flush
// of a report.
constexpr std::size_t kReserveBytes = 64 * 1024;

void* reserve = nullptr;

void on_refused_allocation() {
    if (reserve != nullptr) {
        std::free(reserve);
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
    static_cast<void>(write_all(STDERR_FILENO, kReport, sizeof kReport - 1));
    _exit(kStatusOutOfMemory);
}

}  // namespace polyfold
