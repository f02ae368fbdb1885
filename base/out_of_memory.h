// An allocation that the system refuses ends the run with status 203 and
// the one-line report, wherever it happens. The C++ runtime needs memory of
// its own to throw anything, even std::bad_alloc, and under a tight limit
// it may have none left: so a reserve is kept, which the first refused
// allocation frees before std::bad_alloc is thrown, and the run ends as
// every runtime error does. A refusal once the reserve is spent (while that
// first one is being reported, or when there was no room for a reserve at
// all) takes a path that needs no memory: the report is written directly,
// the terminal gets its modes back, the temporary mesh file is removed, and
// the process exits with status 203.
#pragma once

namespace polyfold {

// Sets the reserve aside and installs the handler of refused allocations.
// Called first thing in main.
void install_out_of_memory_handler();

// The path that needs no memory: the report "Runtime error 203: out of
// memory" on standard error, the terminal restored, the temporary file
// removed, exit with status 203.
[[noreturn]] void exit_out_of_memory() noexcept;

}  // namespace polyfold
