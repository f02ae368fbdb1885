// polyfold on a terminal of a given reported size: a pseudo-terminal whose
// window size is set before the program starts, read back from its master
// side. tmux cannot make a pane of 0 rows or columns; a pty can.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

struct PtyRun {
    std::string out;  // everything the program wrote to its terminal
    int status = -1;  // the exit status, -1 when it did not exit normally in time
};

// Runs polyfold with `args` in `dir` on a new pseudo-terminal of `columns` x
// `rows`; the program gets no keys.
PtyRun run_on_pty(const TempDir& dir, const std::vector<std::string>& args, int columns, int rows) {
    PtyRun result;
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const std::string binary = polyfold_binary();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty: " << errno;
        return result;
    }
    if (pid == 0) {
        if (chdir(dir.path().c_str()) == 0) {
            execv(argv[0], argv.data());
        }
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p {
            master, POLLIN, 0
        };
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EIO: the program and its terminal are gone
        }
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(master);
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    return result;
}

// The screen is drawn with cursor positioning only on a terminal that
// reports at least 80 columns and 8 rows; any other size, 0 rows or 0
// columns among them, gets the plain transcript.
TEST(E2ETerminalSize, ScreenOnlyOnATerminalOfAtLeast80x8) {
    struct Case {
        int columns, rows;
        bool screen;
    };
    const Case cases[] = {
        {80, 25, true},  {80, 8, true},  {80, 7, false},
        {79, 25, false}, {80, 0, false}, {0, 25, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.columns) + "x" + std::to_string(k.rows));
        TempDir dir;
        const PtyRun run = run_on_pty(dir, {"missing.asc"}, k.columns, k.rows);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("ERROR: File "), std::string::npos) << run.out;
        if (k.screen) {
            EXPECT_EQ(run.out.find("\x1b[H\x1b[2J"), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("\r\nConverting file missing.asc\r\n"
                                   "ERROR: File missing.asc not found!\r\n"),
                      std::string::npos)
                << run.out;
        }
    }
}

}  // namespace
}  // namespace polyfold::e2e
