#include "console/terminal_modes.h"

#include <termios.h>

#include <csignal>
#include <cstdlib>

#include "base/signals.h"

namespace polyfold {

namespace {

struct termios saved_modes;  // the terminal's own, put back on every way out
volatile std::sig_atomic_t have_saved_modes = 0;
enum : int { kModesOwn = 0, kModesQuiet = 1, kModesRaw = 2 };
volatile std::sig_atomic_t modes_now = kModesOwn;  // what the terminal is in now
volatile std::sig_atomic_t modes_between_keys = kModesOwn;
volatile std::sig_atomic_t resumed = 0;  // set after a suspend and resume
int terminal_fd = -1;

// Puts the terminal in one of the three modes; async-signal-safe.
void set_modes(int wanted) {
    if (have_saved_modes == 0 || modes_now == wanted) {
        return;
    }
    struct termios modes = saved_modes;
    if (wanted != kModesOwn) {
        modes.c_lflag &= ~ECHO;  // the screen model is all that appears on the screen
    }
    if (wanted == kModesRaw) {
        modes.c_lflag &= ~(ICANON | IEXTEN);                // keys one by one
        modes.c_iflag &= ~(ICRNL | IXON | INPCK | ISTRIP);  // Enter arrives as CR; Ctrl-S/Q as keys
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    // ISIG stays on, so Ctrl-C and Ctrl-Z keep their meaning; TCSANOW keeps typeahead.
    // The mode is noted first: a signal that comes during the change then
    // knows what the terminal is being put into.
    const int before = modes_now;
    modes_now = wanted;
    if (tcsetattr(terminal_fd, TCSANOW, &modes) != 0) {
        modes_now = before;
    }
}

// Before a stop: the program's modes are noted, then the terminal's own come
// back; after it the noted modes are taken up again and the screen is
// repainted at the next flush.
volatile std::sig_atomic_t modes_before_stop = kModesOwn;

void suspend_terminal() {
    modes_before_stop = modes_now;
    restore_terminal_modes();
}

void resume_terminal() {
    set_modes(modes_before_stop);
    resumed = 1;
}

void restore_at_exit() {
    restore_terminal_modes();
}

}  // namespace

void take_over_terminal(int fd, bool is_terminal, bool quiet_between_keys) {
    set_terminal_hooks({restore_terminal_modes, suspend_terminal, resume_terminal});
    if (!is_terminal || tcgetattr(fd, &saved_modes) != 0) {
        return;
    }
    terminal_fd = fd;
    have_saved_modes = 1;
    std::atexit(restore_at_exit);
    if (quiet_between_keys) {
        modes_between_keys = kModesQuiet;
        set_modes(kModesQuiet);
    }
}

void enter_raw_mode() {
    set_modes(kModesRaw);
}

void leave_raw_mode() {
    set_modes(modes_between_keys);
}

void restore_terminal_modes() {
    if (have_saved_modes != 0) {
        tcsetattr(terminal_fd, TCSANOW, &saved_modes);
        modes_now = kModesOwn;
    }
}

bool take_resumed() {
    if (resumed == 0) {
        return false;
    }
    resumed = 0;
    return true;
}

}  // namespace polyfold
