// The one exception of the program: an unexpected I/O or memory failure that
// ends the run with a numeric status. User-level failures are return values;
// only this travels up to main, which prints the report and exits with it.
#pragma once

#include <string>

namespace polyfold {

// Exit statuses that are not an operating-system error number.
inline constexpr int kStatusShortWrite = 101;   // a write stored fewer bytes than it was given
inline constexpr int kStatusOutOfMemory = 203;  // no memory left for a record
inline constexpr int kStatusNoReader = 204;     // the output is a pipe that nothing reads
inline constexpr int kStatusInterrupted = 255;  // the user pressed Ctrl-C

struct RuntimeError {
    int status = 0;
    std::string description;  // the text behind "Runtime error N: "
    bool report = true;       // false when the console has already said all (Ctrl-C)
};

// Throws a RuntimeError for the operating system's error number `err`,
// described by strerror and the `what` of the failed operation.
[[noreturn]] void throw_os_error(int err, const std::string& what);

// Throws the RuntimeError of a write that failed with `err` (an error number,
// or write_all's kWriteStoredNothing): a write that ends because the file
// can grow no further (the disk is full, the user's quota is spent, the
// process's file-size limit is reached) or that stored nothing stored fewer
// bytes than it was given, status 101; any other refusal is the operating
// system's error number.
[[noreturn]] void throw_write_error(int err, const std::string& what);

// Throws the out-of-memory RuntimeError (status 203) for an allocation that
// the system refused.
[[noreturn]] void throw_out_of_memory();

// Throws the same status when the memory measured at start-up is used up,
// before the system is even asked.
[[noreturn]] void throw_memory_used_up();

}  // namespace polyfold
