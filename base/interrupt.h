// Ctrl-C while the program works: the signal handler only raises a flag; the
// run notices it at the next console operation or file read, so that "^C"
// lands below the dialogue and the terminal is restored on the normal path.
#pragma once

#include <csignal>

namespace polyfold {

// Set by the SIGINT handler; raw mode keeps ISIG, so Ctrl-C is a signal there too.
extern volatile std::sig_atomic_t interrupt_pending;

// Called by poll_interrupt when the flag is set; it is expected to end the
// run by throwing. The console registers its own.
void set_interrupt_action(void (*action)());

// Notices a pending Ctrl-C and runs the registered action. Cheap when none is
// pending; long reading loops call it at every buffer refill.
void poll_interrupt();

}  // namespace polyfold
