#include "console/interrupt.h"

#include <unistd.h>

#include <atomic>

#include "console/runtime_error.h"

namespace polyfold {

volatile std::sig_atomic_t interrupt_pending = 0;

namespace {
void (*registered_action)() = nullptr;
std::atomic<const char*> file_to_remove{nullptr};  // lock-free, so a signal handler may read it
static_assert(std::atomic<const char*>::is_always_lock_free);
}  // namespace

void set_interrupt_action(void (*action)()) {
    registered_action = action;
}

void poll_interrupt() {
    if (interrupt_pending == 0) {
        return;
    }
    interrupt_pending = 0;  // the action writes through the console, which polls again
    if (registered_action != nullptr) {
        registered_action();
    }
    throw RuntimeError{kStatusInterrupted, "interrupted", false};
}

void remove_on_termination(const char* path) {
    file_to_remove.store(path);
}

void remove_file_for_termination() {
    if (const char* path = file_to_remove.exchange(nullptr)) {
        ::unlink(path);
    }
}

}  // namespace polyfold
