#include "base/interrupt.h"

#include "base/run_error.h"

namespace polyfold {

std::atomic<int> interrupt_pending{0};

namespace {
void (*registered_action)() = nullptr;
}  // namespace

void set_interrupt_action(void (*action)()) {
    registered_action = action;
}

void act_on_interrupt() {
    interrupt_pending = 0;  // the action writes through the console, which polls again
    if (registered_action != nullptr) {
        registered_action();
    }
    throw RuntimeError{kStatusInterrupted, "interrupted", false};
}

}  // namespace polyfold
