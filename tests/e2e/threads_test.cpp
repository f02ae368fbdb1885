// --threads through pipes: with any number of threads the run shows, writes
// and ends exactly as with one, and where no thread can be started (an
// address-space limit too tight for a thread's stack) it still does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using support::join;
using support::mesh_object;
using support::named_object;

// A scene of 60 objects, some of one name behind each other, some header
// lines of other kinds right behind each other, with CR LF, LF and CR.
std::string many_objects() {
    std::string text;
    const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 60; ++i) {
        const std::string name = i % 7 == 3 ? "Same" : "Part" + std::to_string(i);
        const int x = i;
        std::vector<std::string> lines = {named_object("Light"), "Direct light"};
        if (i % 5 == 0) {
            lines.push_back(named_object("Cam"));
        }
        const std::vector<std::string> object =
            mesh_object(name, {{x, 0, 0}, {0, x + 1, 0}, {0, 0, 2}}, {{0, 1, 2}});
        lines.insert(lines.end(), object.begin(), object.end());
        text += join(lines, ends[static_cast<std::size_t>(i) % ends.size()]);
    }
    return text;
}

// Every file the runs wrote: the mesh beside the scene and those of --all.
std::map<std::string, std::string> written(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(".qmx")) {
            files[entry.path().string()] =
                dir.read(entry.path().string().substr(dir.path().size() + 1)).value_or("");
        }
    }
    return files;
}

struct RunOf {
    std::vector<std::string> args;
    std::string input;
};

TEST(E2EThreads, AnyNumberOfThreadsShowsWritesAndEndsAsOne) {
    TempDir dir;
    dir.write("many.asc", many_objects());
    const std::vector<RunOf> runs = {
        {{"many.asc"}, "Part58\ny"},
        {{"--lenient", "many.asc"}, "Same\nn"},
        {{"--list", "many.asc"}, ""},
        {{"--all", "--normals", "-o", "out", "many.asc"}, ""},
    };
    std::filesystem::create_directory(dir.file("out"));
    const auto remove_written = [&dir] {
        for (const auto& [path, bytes] : written(dir)) {
            std::filesystem::remove(path);
        }
    };
    for (const RunOf& run : runs) {
        remove_written();
        std::vector<std::string> one = run.args;
        one.insert(one.begin(), {"--threads", "1"});
        const ProcessResult expected = run_polyfold(one, dir.path(), run.input);
        const std::map<std::string, std::string> files = written(dir);
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const char* threads : {"2", "3", "5", "8", "64"}) {
            SCOPED_TRACE(std::string(threads) + " threads, " + run.args.front());
            std::vector<std::string> args = run.args;
            args.insert(args.begin(), {"--threads", threads});
            remove_written();
            const ProcessResult r = run_polyfold(args, dir.path(), run.input);
            EXPECT_EQ(mask_free_memory(r.out), mask_free_memory(expected.out));
            EXPECT_EQ(r.err, expected.err);
            EXPECT_EQ(r.status, expected.status);
            EXPECT_EQ(written(dir), files);
        }
        // Without the option, as many as the machine and the file suit.
        const ProcessResult plain = run_polyfold(run.args, dir.path(), run.input);
        EXPECT_EQ(mask_free_memory(plain.out), mask_free_memory(expected.out));
        EXPECT_EQ(plain.status, expected.status);
    }
}

// In a terminal: the screen that a run with eight threads leaves is the one
// that a run with one leaves, cell for cell and in the same attributes (the
// free memory masked).
TEST(E2EThreads, EightThreadsLeaveTheScreenOfOne) {
    if (!TerminalRun::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed; terminal runs skipped";
    }
    std::vector<std::string> screens;
    for (const char* threads : {"1", "8"}) {
        // A folder, and so a tmux server, for each run.
        TempDir dir;
        dir.write("many.asc", many_objects());
        TerminalRun run(dir, {"--threads", threads, "many.asc"});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for_key_read()) << run.capture().dump();
        run.type("Part58");
        run.press("Enter");
        ASSERT_TRUE(run.wait_for_text("Create normals? (Y/N)", 1)) << run.capture().dump();
        run.type("y");
        const std::optional<int> status = run.wait_for_exit();
        ASSERT_EQ(status, 0) << run.capture().dump();
        const PaneCapture screen = run.capture();
        std::string shown;
        for (int row = 1; row <= 25; ++row) {
            shown += screen.row(row);
            for (const auto& [col, text] : screen.bold_runs(row)) {
                shown += " [bold " + std::to_string(col) + ": " + text + "]";
            }
            shown += "\n";
        }
        screens.push_back(std::regex_replace(shown, std::regex("[0-9]{6,}"), "<KB>"));
    }
    EXPECT_EQ(screens[1], screens[0]);
    EXPECT_NE(screens[0].find("Deallocating memory...        done"), std::string::npos)
        << screens[0];
}

TEST(E2EThreads, ThreadsThatCannotStartLeaveTheScanToTheMainThread) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    TempDir dir;
    dir.write("many.asc", many_objects());
    const auto list_under = [&](const std::string& threads, std::uint64_t limit) {
        return run_polyfold({"--threads", threads, "--list", "many.asc"}, dir.path(), "", limit);
    };
    const ProcessResult expected = list_under("1", 0);
    ASSERT_EQ(expected.status, 0);

    // The tightest limit under which the plain scan lists the scene.
    constexpr std::uint64_t kPage = 4096;
    std::uint64_t below = 0;
    std::uint64_t above = std::uint64_t{1} << 30;
    ASSERT_EQ(list_under("1", above).status, 0);
    while (above - below > kPage) {
        const std::uint64_t middle = (below + (above - below) / 2) / kPage * kPage;
        (list_under("1", middle).status == 0 ? above : below) = middle;
    }
    // A thread's stack takes megabytes: 256 KiB more leaves no room for one.
    const ProcessResult r = list_under("8", above + 64 * kPage);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace polyfold::e2e
