/*
 * Forks the program with one descriptor turned into the writing end of a fresh channel, then
 * gathers that channel and standard error in one poll loop under a single deadline. Reading both
 * side by side keeps the child from blocking on a full pipe while the other is being read. The
 * child is reaped after the loop, so its exit status is filled in last.
 */
#include "tests/support/channel_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace polyfold::support {

namespace {

// Leaves -1 behind, so that a second call does nothing and poll skips the entry.
void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ChannelRun run_into_channel(const std::vector<std::string>& argv, const std::string& dir, int fd,
                            Channel channel, int timeout_ms) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    int ends[2];  // [0] read here, [1] written by the child
    int err_pipe[2];
    // Close-on-exec keeps stray copies of the ends out of the program: a spare writing end there
    // would hold back the end of file awaited below.
    const int made = channel == Channel::pipe
                         ? ::pipe2(ends, O_CLOEXEC)
                         : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    if (made != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the channel");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // An ignored signal stays ignored across exec, hence the reset of SIGPIPE. A relative argv[0]
    // is resolved after the chdir, so against `dir`.
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const int nothing_in = ::open("/dev/null", O_RDONLY);
        const int nothing_out = ::open("/dev/null", O_WRONLY);
        if (nothing_in < 0 || nothing_out < 0 || ::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        // dup2 leaves the new descriptors open across exec.
        ::dup2(nothing_in, STDIN_FILENO);
        ::dup2(nothing_out, STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        if (ends[1] == fd) {
            ::fcntl(fd, F_SETFD, 0);  // dup2 onto itself would leave close-on-exec set
        } else {
            ::dup2(ends[1], fd);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    ::close(err_pipe[1]);
    int in_fd = ends[0];
    int err_fd = err_pipe[0];

    ChannelRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (in_fd >= 0 || err_fd >= 0) {
        // Worked out anew each round, so that trickling output cannot stretch the run: with 4000
        // of 10000 ms gone, poll waits at most 6000.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{in_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        // After EINTR the loop goes on with revents still 0 from the initialiser, so neither
        // stream is read in that round.
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            int& from = i == 0 ? in_fd : err_fd;
            // A hang-up can be reported without POLLIN; the read then gives 0, which closes the
            // stream.
            if (from >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? run.received : run.err).append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close_fd(from);
                }
            }
        }
    }
    close_fd(in_fd);
    close_fd(err_fd);
    int status = 0;
    // A child ended by a signal, as after the timeout's SIGKILL, keeps the status -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

}  // namespace polyfold::support
