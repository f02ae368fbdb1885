// qmxtool's outputs that are no file of a folder: standard output or
// another descriptor that is a pipe or a socket, named through the kernel's
// links whose text names no path, and a named pipe that nothing reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/qmxtool/support.h"
#include "tests/support/channel_run.h"

namespace polyfold::qmxtool_test {
namespace {

using support::Channel;

// The bytes of `command` (render or export) of Box01.qmx into the file
// `name`, which is removed again.
std::string into_a_file(const TempDir& dir, const std::string& command, const std::string& name) {
    const ProcessResult r = run_qmxtool({command, "Box01.qmx", name}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string bytes = dir.read(name).value_or("");
    std::filesystem::remove(dir.file(name));
    return bytes;
}

// `qmxtool render x.qmx /dev/stdout | viewer`, the same through a socket,
// and export into a link to /dev/stdout (the link's name gives the format):
// the bytes are those written into a file.
TEST(QmxtoolOutputPaths, StandardOutputAsAPipeOrASocketGetsTheFile) {
    TempDir dir;
    convert_sample(dir, "Box01");
    const std::string png = into_a_file(dir, "render", "out.png");
    const std::string obj = into_a_file(dir, "export", "out.obj");
    const std::string glb = into_a_file(dir, "export", "out.glb");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(obj.empty());
    ASSERT_FALSE(glb.empty());
    ASSERT_EQ(::symlink("/dev/stdout", dir.file("out.obj").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/fd/1", dir.file("out.glb").c_str()), 0);
    const std::vector<std::string> before = dir.names();
    struct Case {
        std::vector<std::string> args;
        const std::string& expected;
    };
    const Case cases[] = {
        {{"render", "Box01.qmx", "/dev/stdout"}, png},
        {{"render", "Box01.qmx", "/dev/fd/1"}, png},
        {{"export", "Box01.qmx", "out.obj"}, obj},
        {{"export", "Box01.qmx", "out.glb"}, glb},
    };
    for (const Channel channel : {Channel::pipe, Channel::socket}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((channel == Channel::pipe ? "a pipe, " : "a socket, ") + c.args.back());
            std::vector<std::string> argv = {QMXTOOL_BINARY};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            const support::ChannelRun r = support::run_into_channel(argv, dir.path(), 1, channel);
            ASSERT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.received == c.expected) << r.received.size() << " bytes arrived";
        }
    }
    EXPECT_EQ(dir.names(), before);
}

// A named pipe that nothing reads is reported in one line with its own
// status, at once, instead of waiting for a reader for ever.
TEST(QmxtoolOutputPaths, ANamedPipeThatNothingReadsIsReportedAtOnce) {
    TempDir dir;
    convert_sample(dir, "Box01");
    ASSERT_EQ(::mkfifo(dir.file("out.png").c_str(), 0600), 0);
    e2e::ProcessOptions options;
    options.dir = dir.path();
    options.timeout_ms = 3000;  // a run that waits for a reader never ends: it is cut short
    const ProcessResult r =
        e2e::run_process({QMXTOOL_BINARY, "render", "Box01.qmx", "out.png"}, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qmxtool: Runtime error 204: nothing reads the pipe out.png\n");
}

}  // namespace
}  // namespace polyfold::qmxtool_test
