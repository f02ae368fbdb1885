// An allocation that the system refuses ends the run with status 203 and
// the one-line report, wherever it happens, once. The C++ runtime needs
// memory of its own to throw anything, even std::bad_alloc, and under a
// tight limit it may have none left: so a reserve is kept, which the first
// refused allocation frees (whichever thread it is on) before std::bad_alloc
// is thrown.
//
// On the main thread the exception ends the run as every runtime error
// does. A refusal there once the reserve is spent (while that first one is
// being reported, or when there was no room for a reserve at all, or before
// main, where nothing could catch an exception) takes a path that needs no
// memory: the report is written directly, the terminal gets its modes back,
// the temporary mesh file is removed, and the process exits with status 203.
//
// On any other thread (the scanning threads of base/parallel) a refusal
// always throws std::bad_alloc, reserve or not, and never reports or exits:
// the thread's task keeps the failure, and the main thread, once it has
// joined the threads, throws it again and so reports it, once.
#pragma once

namespace polyfold {

// Installs the handler of refused allocations with no reserve yet, so that
// a refusal ends the process at once by the path that needs no memory; its
// report starts with `report_prefix` ("qmxtool: "), which must stay valid.
// For a program whose globals allocate as they are built, called from a
// constructor that runs before them.
void handle_out_of_memory_before_main(const char* report_prefix);

// Sets the reserve aside and installs the handler of refused allocations.
// Called first thing in main.
void install_out_of_memory_handler();

// The path that needs no memory: the report "Runtime error 203: out of
// memory" (behind the prefix, if any) on standard error, the terminal
// restored, the temporary file removed, exit with status 203.
[[noreturn]] void exit_out_of_memory() noexcept;

}  // namespace polyfold
