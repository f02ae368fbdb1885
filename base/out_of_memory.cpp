#include "base/out_of_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/run_error.h"
#include "base/signals.h"
#include "base/write_all.h"

namespace polyfold {

namespace {

// Enough for the exception objects, the texts and the console's last flush
// of a report.
constexpr std::size_t kReserveBytes = 64 * 1024;

// Taken by exchange, so that of two threads refused at once only one frees it.
std::atomic<void*> reserve{nullptr};
static_assert(std::atomic<void*>::is_always_lock_free);

// Set before any thread is started.
const char* report_prefix = "";

// The main thread is the one whose thread id is the process id.
bool on_main_thread() {
    return ::gettid() == ::getpid();
}

void on_refused_allocation() {
    if (void* spare = reserve.exchange(nullptr)) {
        std::free(spare);
        throw std::bad_alloc();
    }
    if (!on_main_thread()) {
        throw std::bad_alloc();  // for the main thread to report once it has joined this one
    }
    exit_out_of_memory();
}

}  // namespace

void handle_out_of_memory_before_main(const char* prefix) {
    report_prefix = prefix;
    std::set_new_handler(on_refused_allocation);
}

void install_out_of_memory_handler() {
    std::free(reserve.exchange(std::malloc(kReserveBytes)));
    std::set_new_handler(on_refused_allocation);
}

void exit_out_of_memory() noexcept {
    restore_terminal_for_exit();
    remove_file_for_termination();
    static constexpr char kReport[] = "Runtime error 203: out of memory\n";
    static_cast<void>(write_all(STDERR_FILENO, report_prefix, std::strlen(report_prefix)));
    static_cast<void>(write_all(STDERR_FILENO, kReport, sizeof kReport - 1));
    _exit(kStatusOutOfMemory);
}

}  // namespace polyfold
