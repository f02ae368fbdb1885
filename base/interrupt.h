// Ctrl-C while the program works: the signal handler only raises a flag; the
// run notices it at the next console operation or file read, so that "^C"
// lands below the dialogue and the terminal is restored on the normal path.
#pragma once

#include <atomic>

namespace polyfold {

// Set by the SIGINT handler; raw mode keeps ISIG, so Ctrl-C is a signal there too.
// Lock-free, so that the handler may set it and a scanning thread read it.
extern std::atomic<int> interrupt_pending;
static_assert(std::atomic<int>::is_always_lock_free);

// Called by poll_interrupt when the flag is set; it is expected to end the
// run by throwing. The console registers its own.
void set_interrupt_action(void (*action)());

// Whether a Ctrl-C is pending, without acting on it: for the scanning
// threads, which stop and leave the action to the main thread.
inline bool interrupt_requested() {
    return interrupt_pending.load(std::memory_order_relaxed) != 0;
}

// Acts on a pending Ctrl-C: clears it, runs the registered action, throws.
[[noreturn]] void act_on_interrupt();

// Notices a pending Ctrl-C and acts on it. A load of the flag when none is
// pending, so that long loops may call it at every step (a buffer refill, a
// redraw of the read-out).
inline void poll_interrupt() {
    if (interrupt_requested()) {
        act_on_interrupt();
    }
}

}  // namespace polyfold
