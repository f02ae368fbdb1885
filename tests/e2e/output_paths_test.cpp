// Mesh files that are no file of a folder: a descriptor that the run was
// started with (/dev/fd/3 of `3>&1 | reader`, or a socket), reached through
// the kernel's links whose text names no path, and named pipes with and
// without a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/channel_run.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using support::Channel;

// One object "Big" (one face with an area) whose mesh file (24 + 24 * 5001 bytes) is larger than a
// pipe holds, so that the run waits for its reader while it writes.
std::string big_scene() {
    std::vector<Vec3> positions;
    for (int i = 0; i < 5000; ++i) {
        positions.push_back({i % 1000, i / 1000, 3});
    }
    return support::join(support::mesh_object("Big", positions, {{0, 1, 1000}}));
}

// polyfold converting Big with normals, asking nothing, with `more` behind.
std::vector<std::string> polyfold_argv(const std::vector<std::string>& more) {
    std::vector<std::string> argv = {polyfold_binary(), "--object", "Big", "--normals"};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

ProcessResult run_in(const TempDir& dir, const std::vector<std::string>& argv,
                     int timeout_ms = kTimeoutMs) {
    ProcessOptions options;
    options.dir = dir.path();
    options.timeout_ms = timeout_ms;
    return run_process(argv, options);
}

// The mesh file of a plain run into scene.qmx, which is removed again.
std::string plain_mesh(const TempDir& dir) {
    const ProcessResult r = run_in(dir, polyfold_argv({"scene.asc"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string mesh = dir.read("scene.qmx").value_or("");
    std::filesystem::remove(dir.file("scene.qmx"));
    return mesh;
}

// `polyfold -o /dev/fd/3 3>&1 | reader`, and the same with a socket: the
// link's text ("pipe:[N]", "socket:[N]") is no path, and the mesh goes to
// the descriptor the name leads to, byte for byte as into a file.
TEST(E2EOutputPaths, ADescriptorThatIsAPipeOrASocketGetsTheMesh) {
    struct Case {
        const char* what;
        Channel channel;
        std::string name;  // the -o value, in the folder of the run
    };
    const Case cases[] = {
        {"/dev/fd/3, a pipe", Channel::pipe, "/dev/fd/3"},
        {"/dev/fd/3, a socket", Channel::socket, "/dev/fd/3"},
        {"/proc/self/fd/3, a pipe", Channel::pipe, "/proc/self/fd/3"},
        {"/proc/self/fd/3, a socket", Channel::socket, "/proc/self/fd/3"},
        {"a link to /dev/fd/3, a pipe", Channel::pipe, "out.qmx"},
        {"a link to /dev/fd/3, a socket", Channel::socket, "out.qmx"},
    };
    TempDir dir;
    dir.write("scene.asc", big_scene());
    const std::string mesh = plain_mesh(dir);
    ASSERT_EQ(mesh.size(), 24u + 24u * 5001u);
    ASSERT_EQ(::symlink("/dev/fd/3", dir.file("out.qmx").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const support::ChannelRun r = support::run_into_channel(
            polyfold_argv({"-o", c.name, "scene.asc"}), dir.path(), 3, c.channel);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.received == mesh) << r.received.size() << " bytes arrived";
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.qmx", "scene.asc"}));
    }
}

// A named pipe that nothing reads: the run reports it in one line with a
// status of its own, at once, rather than wait for a reader for ever. An
// older file is no question here: a pipe keeps nothing.
TEST(E2EOutputPaths, ANamedPipeThatNothingReadsIsReportedAtOnce) {
    TempDir dir;
    dir.write("scene.asc", big_scene());
    ASSERT_EQ(::mkfifo(dir.file("scene.qmx").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("scene.qmx", dir.file("link.qmx").c_str()), 0);
    for (const std::string name : {"scene.qmx", "link.qmx"}) {
        SCOPED_TRACE(name);
        // A run that waits for a reader never ends: it is cut short.
        const ProcessResult r = run_in(dir, polyfold_argv({"-o", name, "scene.asc"}), 3000);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 204);
        EXPECT_EQ(r.err, "Runtime error 204: nothing reads the pipe " + name + "\n");
        EXPECT_TRUE(r.out.ends_with("Creating file " + name + "...\n")) << r.out;
    }
}

// A named pipe with a reader that takes its time: the run waits for it and
// every byte arrives, as into a file.
TEST(E2EOutputPaths, ANamedPipeWithASlowReaderGetsTheWholeMesh) {
    TempDir dir;
    dir.write("scene.asc", big_scene());
    const std::string mesh = plain_mesh(dir);
    ASSERT_EQ(::mkfifo(dir.file("scene.qmx").c_str(), 0600), 0);
    // Open before the run starts, so that the pipe has its reader from the
    // first; reads small pieces with pauses, far slower than the writer.
    const int reader = ::open(dir.file("scene.qmx").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread slow([&] {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        char piece[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(reader, piece, sizeof piece);
            if (n > 0) {
                received.append(piece, static_cast<std::size_t>(n));
            } else if (n == 0 && !received.empty()) {
                break;  // the writer has closed the pipe
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const ProcessResult r = run_in(dir, polyfold_argv({"scene.asc"}));
    slow.join();
    ::close(reader);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(received == mesh) << received.size() << " bytes arrived";
}

}  // namespace
}  // namespace polyfold::e2e
