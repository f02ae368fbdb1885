#include "base/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "base/interrupt.h"

namespace polyfold {

namespace {

// Read by the handlers: plain function pointers and a lock-free atomic.
void (*volatile restore_hook)() = nullptr;
void (*volatile suspend_hook)() = nullptr;
void (*volatile resume_hook)() = nullptr;
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void run_hook(void (*hook)()) {
    if (hook != nullptr) {
        hook();
    }
}

void on_terminate(int sig) {
    run_hook(restore_hook);
    remove_file_for_termination();
    std::signal(sig, SIG_DFL);
    raise(sig);
}

void on_interrupt(int) {
    interrupt_pending = 1;
}

void on_suspend(int) {
    run_hook(suspend_hook);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here until continued
    struct sigaction action {};
    action.sa_handler = on_suspend;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    run_hook(resume_hook);
}

// Installs `handler` for `sig`, unless the program was started with the
// signal ignored: that choice stands.
void handle_unless_ignored(int sig, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the flag is seen
    action.sa_handler = handler;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void install_signal_policy(CtrlC ctrl_c) {
    // Under a file-size limit a write then fails with EFBIG, which is reported
    // as a full disk, and a write to a mesh file that is a pipe nobody reads
    // fails with EPIPE: runtime errors, rather than kills in the middle of a
    // file. Standard output that nobody reads is left alone (the run goes on).
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    handle_unless_ignored(SIGINT, ctrl_c == CtrlC::raises_flag ? on_interrupt : on_terminate);
    // For the fault signals the signal comes again when the handler returns,
    // so a real fault still ends the process with its core dump.
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                          SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGSTKFLT, SIGABRT, SIGILL, SIGTRAP}) {
        handle_unless_ignored(sig, on_terminate);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        handle_unless_ignored(sig, on_terminate);
    }
#ifndef POLYFOLD_SANITIZED
    // Under the address sanitizer these stay its own, for its reports.
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE}) {
        handle_unless_ignored(sig, on_terminate);
    }
#endif
    handle_unless_ignored(SIGTSTP, on_suspend);
}

void set_terminal_hooks(TerminalHooks hooks) {
    restore_hook = hooks.restore;
    suspend_hook = hooks.suspend;
    resume_hook = hooks.resume;
}

void restore_terminal_for_exit() {
    run_hook(restore_hook);
}

void remove_on_termination(const char* path) {
    file_to_remove.store(path);
}

void remove_file_for_termination() {
    if (const char* path = file_to_remove.exchange(nullptr)) {
        ::unlink(path);
    }
}

SignalBlock::SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalBlock::~SignalBlock() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace polyfold
