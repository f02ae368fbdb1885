// Runs that fail or are ended while the mesh file is being written: an older
// mesh file stays as it was and no partial file is left in the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// One object "Big" of `vertices` vertices and one face, which has an area.
std::string big_scene(int vertices) {
    std::vector<Vec3> positions;
    for (int i = 0; i < vertices; ++i) {
        positions.push_back({i % 1000, i % 2, 3});
    }
    return support::join(support::mesh_object("Big", positions, {{0, 1, 2}}), "\n");
}

// A file-size limit makes the write fail as a full disk would: the report
// with status 101, not a kill by SIGXFSZ that would leave half a file.
TEST(E2EWriteFailure, FileSizeLimitIsADiskFullReport) {
    TempDir dir;
    dir.write("scene.asc", big_scene(300));  // a mesh of 24 + 300 * 24 + 24 bytes
    dir.write("scene.qmx", "older mesh");
    ProcessOptions options;
    options.dir = dir.path();
    options.input = "Big\nY";
    options.file_size_limit = 4096;
    const ProcessResult r = run_process({polyfold_binary(), "scene.asc"}, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.err, "Runtime error 101: disk full (writing scene.qmx)\n");
    EXPECT_EQ(dir.read("scene.qmx").value_or(""), "older mesh");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"scene.asc", "scene.qmx"}));
}

// SIGTERM while the mesh is being written ends the run by that signal, and
// the temporary file goes with it. The run is held (SIGSTOP) the moment the
// temporary file appears, so the signal surely lands inside the write. On a
// busy machine the run may finish its write before the hold takes effect;
// then the run is made again.
TEST(E2EWriteFailure, TerminationWhileWritingLeavesNoPartialFile) {
    TempDir dir;
    dir.write("scene.asc", big_scene(65'535));  // the most a mesh file holds
    dir.write("answers", "Big\nN");
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const HeldRun run =
            start_held(dir, {polyfold_binary(), "scene.asc"}, "answers", ".scene.qmx.");
        ASSERT_GT(run.pid, 0) << "fork failed";
        ASSERT_FALSE(run.created.empty()) << "no temporary file appeared";
        if (!run.held) {
            // Held too late: the temporary file was already renamed.
            std::filesystem::remove(dir.file("scene.qmx"));
            continue;
        }
        kill(run.pid, SIGTERM);
        kill(run.pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"answers", "scene.asc"}));
        return;
    }
    FAIL() << "every run had written its mesh before it was held";
}

// A mesh file that is a pipe whose reader goes away: the write fails with
// EPIPE and that is the report, not a kill by SIGPIPE without a word.
TEST(E2EWriteFailure, PipeWithoutReaderIsRuntimeError32) {
    TempDir dir;
    dir.write("scene.asc", big_scene(5000));  // far more than a pipe holds
    ASSERT_EQ(mkfifo(dir.file("scene.qmx").c_str(), 0600), 0);
    // The reader is there before the run starts (a pipe that nothing reads is
    // refused at once); it takes a few bytes and goes, and never waits longer
    // than a run may take.
    const int fd = open(dir.file("scene.qmx").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::thread reader([&] {
        char some[10];
        for (int waited = 0; fd >= 0 && waited < kTimeoutMs; waited += 5) {
            if (read(fd, some, sizeof some) > 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0) {
            close(fd);
        }
    });
    ProcessOptions options;
    options.dir = dir.path();
    options.input = "Big\nN";
    const ProcessResult r = run_process({polyfold_binary(), "scene.asc"}, options);
    reader.join();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 32);
    EXPECT_EQ(r.err, "Runtime error 32: Broken pipe (writing scene.qmx)\n");
}

}  // namespace
}  // namespace polyfold::e2e
