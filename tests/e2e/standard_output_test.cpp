// The commands whose product is standard output (--help, --version, --list):
// output that cannot be written ends them with the runtime error of a mesh
// file's failed write, and a reader that has gone ends them quietly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// A scene of `count` triangle objects, whose --list is far longer than a
// pipe holds.
std::string many_objects(int count) {
    std::string scene;
    for (int i = 0; i < count; ++i) {
        scene += support::join(support::mesh_object(
            "Object" + std::to_string(i), {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}}, {{0, 1, 2}}));
    }
    return scene;
}

const std::vector<std::vector<std::string>> kOutputCommands = {
    {"--help"},
    {"-h"},
    {"--version"},
    {"--list", "scene.asc"},
    {"--lenient", "--list", "scene.asc"}};

TEST(E2EStandardOutput, AFullStandardOutputIsTheRuntimeErrorOfAFullDisk) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempDir dir;
    copy_sample(dir);
    for (const std::vector<std::string>& args : kOutputCommands) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" > /dev/full",
                                      polyfold_binary()};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.dir = dir.path();
        const ProcessResult r = run_process(argv, options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 101);
        EXPECT_EQ(r.err, "Runtime error 101: disk full (writing standard output)\n");
    }
}

// A reader that has gone is no failure to report: the command ends at
// once, with the status a shell shows for a command that SIGPIPE ended.
TEST(E2EStandardOutput, AReaderThatHasGoneEndsTheCommandQuietly) {
    TempDir dir;
    dir.write("scene.asc", many_objects(20000));
    for (const std::vector<std::string>& args : kOutputCommands) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> argv{polyfold_binary()};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.dir = dir.path();
        options.output_reader_gone = true;
        const ProcessResult r = run_process(argv, options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.err, "");
        // Ended by SIGPIPE itself before its signals are set up (--help), or
        // by the same status after EPIPE.
        EXPECT_TRUE(r.status == 141 || (r.status == -1 && r.signal == SIGPIPE))
            << r.status << " " << r.signal;
    }

    // As a shell pipeline: the first line, and nothing on standard error.
    ProcessOptions options;
    options.dir = dir.path();
    const ProcessResult r = run_process(
        {"bash", "-c", "\"$0\" --list scene.asc 2> err | head -1; echo ${PIPESTATUS[0]} > status",
         polyfold_binary()},
        options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "Object0\t3\t1\t2\n");
    EXPECT_EQ(dir.read("err"), "");
    EXPECT_EQ(dir.read("status"), "141\n");
}

}  // namespace
}  // namespace polyfold::e2e
