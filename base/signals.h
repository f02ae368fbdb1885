// The process's signal policy, in one place. Ctrl-C raises the flag of
// base/interrupt in a program that asks questions, and otherwise ends the
// process like the rest; every catchable signal that would end the process
// first runs the termination hooks (the console gives the terminal its modes
// back, a half-written temporary file is removed) and then ends the process
// by the same signal; Ctrl-Z runs the suspend hooks around the stop. A
// signal that the process was started with ignored (nohup, a script's
// background job) stays ignored.
#pragma once

#include <signal.h>

namespace polyfold {

enum class CtrlC {
    raises_flag,   // noticed at the next console operation or file read
    ends_process,  // at once, as every other terminating signal
};

// Ignores SIGPIPE and SIGXFSZ, so that a write to a pipe nobody reads or past
// a file-size limit fails with an error number instead of killing the
// process, and installs the handlers for Ctrl-C, Ctrl-Z and every
// terminating signal. Called once, before the console is opened.
void install_signal_policy(CtrlC ctrl_c = CtrlC::raises_flag);

// What the terminal needs around a signal: `restore` puts its own modes back
// at a terminating signal; `suspend` does the same before a stop (noting the
// program's modes) and `resume` takes those up again after it. All must be
// async-signal-safe; null for none.
struct TerminalHooks {
    void (*restore)() = nullptr;
    void (*suspend)() = nullptr;
    void (*resume)() = nullptr;
};
void set_terminal_hooks(TerminalHooks hooks);

// Runs the restore hook, for an ending that bypasses the console's own
// (an exit without unwinding); safe to call from a signal handler.
void restore_terminal_for_exit();

// A file that a terminating signal removes before the process ends: the
// half-written temporary file of the output. The text must stay valid until
// the registration is cleared with nullptr.
void remove_on_termination(const char* path);

// Removes the registered file, if any; safe to call from a signal handler.
void remove_file_for_termination();

// Holds every signal back while it lives, so that a step and its
// registration (a file created and then registered for removal) cannot be
// torn apart by a signal in between.
class SignalBlock {
  public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    sigset_t before_;
};

}  // namespace polyfold
