// Ctrl-C while qmxtool writes: nothing asks the user anything, so the run
// ends at once by the signal itself, and the half-written file goes with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

// The most a mesh file holds, so that its export takes a while to write.
qmx::Mesh big_mesh() {
    std::vector<qmx::Triple> positions;
    std::vector<qmx::Triple> normals;
    std::vector<qmx::Triple> faces;
    for (std::int32_t i = 0; i < 65'535; ++i) {
        positions.push_back({i % 1000, i / 1000, i % 7});
        normals.push_back({0, 0, 256});
        faces.push_back({i, (i + 1) % 65'535, (i + 2) % 65'535});
    }
    return make_mesh("Big", positions, normals, faces, normals);
}

// `qmxtool export big.qmx big.obj` in `dir`, held (SIGSTOP) the moment its
// temporary file appears; `held` is false when the run ended before that.
struct HeldExport {
    pid_t pid = -1;
    std::string created;
    bool held = false;
};

HeldExport start_and_hold(const TempDir& dir) {
    HeldExport run;
    const int watch_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch_fd < 0 || inotify_add_watch(watch_fd, dir.path().c_str(), IN_CREATE) < 0) {
        ADD_FAILURE() << "inotify";
        return run;
    }
    run.pid = fork();
    if (run.pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(dir.path().c_str()) != 0) {
            _exit(126);
        }
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(QMXTOOL_BINARY, QMXTOOL_BINARY, "export", "big.qmx", "big.obj",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    run.created = e2e::stop_when_created(watch_fd, run.pid, ".big.obj.");
    if (!run.created.empty()) {
        // The stop takes effect a moment after the signal is sent.
        int status = 0;
        if (waitpid(run.pid, &status, WUNTRACED) != run.pid || !WIFSTOPPED(status)) {
            return run;  // it has ended, and is reaped
        }
        run.held = dir.exists(run.created);
        if (run.held) {
            return run;
        }
    }
    kill(run.pid, SIGKILL);
    kill(run.pid, SIGCONT);
    waitpid(run.pid, nullptr, 0);
    return run;
}

// The run is held inside the write, so that the Ctrl-C surely lands there;
// on a busy machine the export may be written before the hold takes
// effect, and then it is made again.
TEST(QmxtoolInterrupt, CtrlCWhileWritingEndsTheRunAndLeavesNoPartialFile) {
    TempDir dir;
    dir.write("big.qmx", mesh_bytes(big_mesh()));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const HeldExport run = start_and_hold(dir);
        ASSERT_GT(run.pid, 0) << "fork failed";
        if (!run.held) {
            std::filesystem::remove(dir.file("big.obj"));
            continue;
        }
        kill(run.pid, SIGINT);
        kill(run.pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"big.qmx"});
        return;
    }
    FAIL() << "every export was written before it was held";
}

}  // namespace
}  // namespace polyfold::qmxtool_test
