// The terminal's modes while the program runs: its own, put back on every
// way out; quiet (its own without echo, while the program alone writes on
// the screen); raw (keys one by one, while a key is read). The modes live
// outside the console record because the signal hooks must reach them;
// changing them is async-signal-safe.
#pragma once

namespace polyfold {

// Registers the terminal hooks of the signal policy (the terminal's own modes
// back at a terminating signal and around a stop). Then, when `is_terminal`
// and the modes of `fd` can be read, notes them to be put back at exit too
// and, when `quiet_between_keys`, turns the echo off between the keys read.
void take_over_terminal(int fd, bool is_terminal, bool quiet_between_keys);

// Keys one by one, without echo, while a key is read.
void enter_raw_mode();

// The modes between keys again: a dialogue line is over.
void leave_raw_mode();

// The terminal's own modes, whatever the program has set; safe to repeat.
void restore_terminal_modes();

// True once after each suspend and resume: whatever the shell wrote while
// the program was stopped is on the screen now.
bool take_resumed();

}  // namespace polyfold
