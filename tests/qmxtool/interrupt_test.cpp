// Ctrl-C while qmxtool writes: nothing asks the user anything, so the run
// ends at once by the signal itself, and the half-written file goes with it.
#include <gtest/gtest.h>

#include <signal.h>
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

// The run is held inside the write, so that the Ctrl-C surely lands there;
// on a busy machine the export may be written before the hold takes
// effect, and then it is made again.
TEST(QmxtoolInterrupt, CtrlCWhileWritingEndsTheRunAndLeavesNoPartialFile) {
    TempDir dir;
    dir.write("big.qmx", mesh_bytes(big_mesh()));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const e2e::HeldRun run =
            e2e::start_held(dir, {QMXTOOL_BINARY, "export", "big.qmx", "big.obj"}, "", ".big.obj.");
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
