// Runs a program whose output goes into a pipe or a socket that it holds as
// one of its descriptors (as `3>&1 | cat` or a socket-activated service
// would give it), and gathers what arrives at the other end.
#pragma once

#include <string>
#include <vector>

namespace polyfold::support {

enum class Channel { pipe, socket };

struct ChannelRun {
    std::string received;  // what arrived at the other end of the channel
    std::string err;       // standard error
    int status = -1;       // the exit status; -1 when it did not exit normally
    bool timed_out = false;
};

// Runs `argv` (argv[0] a path) in `dir` with descriptor `fd` (1 for standard
// output, or 3 and up) the writing end of a new pipe or stream socket pair,
// standard input empty and, unless `fd` is 1, standard output discarded.
// Reads until every writer has closed the channel and the program has
// ended; a run longer than `timeout_ms` is killed.
ChannelRun run_into_channel(const std::vector<std::string>& argv, const std::string& dir, int fd,
                            Channel channel, int timeout_ms = 10000);

}  // namespace polyfold::support
