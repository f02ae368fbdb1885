// qmxtool under an address-space limit (ulimit -v), as polyfold: whatever
// the limit, every command either succeeds, or ends with the one-line report
// of a runtime error ("qmxtool: Runtime error 203: ..." when an allocation
// is refused), or is refused by the loader before qmxtool starts (127).
// Never a signal: not while the program's globals are built before main
// (the command line's parser has some that allocate), not while the
// command line is read, not while a refusal is being reported.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/limit_sweep.h"
#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

using e2e::kPage;

constexpr std::uint64_t kMargin = 32 * kPage;

TEST(QmxtoolMemoryLimit, EveryCommandAtEveryLimitEndsWithAStatusNeverWithASignal) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    TempDir mesh_dir;
    convert_sample(mesh_dir, "Box01");
    const std::string mesh = mesh_dir.file("Box01.qmx");
    std::array<TempDir, e2e::kSweepWorkers> dirs;

    // Each command's arguments, its outputs in the worker's folder.
    struct Command {
        const char* name;
        std::vector<std::string> (*args)(const std::string& mesh, const TempDir& out);
    };
    const Command commands[] = {
        {"--help",
         [](const std::string&, const TempDir&) { return std::vector<std::string>{"--help"}; }},
        {"--version",
         [](const std::string&, const TempDir&) { return std::vector<std::string>{"--version"}; }},
        {"render --help",
         [](const std::string&, const TempDir&) {
             return std::vector<std::string>{"render", "--help"};
         }},
        {"info",
         [](const std::string& mesh, const TempDir&) {
             return std::vector<std::string>{"info", mesh};
         }},
        {"info --json",
         [](const std::string& mesh, const TempDir&) {
             return std::vector<std::string>{"info", "--json", mesh};
         }},
        {"export .obj",
         [](const std::string& mesh, const TempDir& out) {
             return std::vector<std::string>{"export", mesh, out.file("box.obj")};
         }},
        {"export .ply",
         [](const std::string& mesh, const TempDir& out) {
             return std::vector<std::string>{"export", mesh, out.file("box.ply")};
         }},
        {"export .glb",
         [](const std::string& mesh, const TempDir& out) {
             return std::vector<std::string>{"export", mesh, out.file("box.glb")};
         }},
        {"render",
         [](const std::string& mesh, const TempDir& out) {
             return std::vector<std::string>{
                 "render", mesh, out.file("box.png"), "--size", "320x240", "--turn", "30"};
         }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const e2e::LimitedRun run = [&](std::uint64_t limit, int w) {
            std::vector<std::string> argv{QMXTOOL_BINARY};
            for (const std::string& arg : command.args(mesh, dirs[w])) {
                argv.push_back(arg);
            }
            e2e::ProcessOptions options;
            options.dir = dirs[w].path();
            options.address_space_limit = limit;
            return e2e::run_process(argv, options);
        };
        const auto succeeds = [&](std::uint64_t limit) { return run(limit, 0).status == 0; };
        const auto loads = [&](std::uint64_t limit) { return run(limit, 0).status != 127; };

        // From the limit at which the loader first gets qmxtool running to
        // the one at which the command first succeeds, found here since
        // both move with the build and the machine.
        const std::uint64_t enough = e2e::doubled_until(succeeds);
        ASSERT_NE(enough, 0u);
        const std::uint64_t first_success = e2e::first_limit_where(0, enough, succeeds);
        const std::uint64_t starts = e2e::first_limit_where(0, first_success, loads);
        const std::uint64_t from = starts > kMargin ? starts - kMargin : kPage;
        const std::vector<std::uint64_t> limits =
            e2e::limits_between(from, first_success + kMargin);
        const std::vector<ProcessResult> results = e2e::run_under_limits(limits, run);

        const e2e::SweepFigures figures = e2e::check_endings(limits, results, "qmxtool: ");
        EXPECT_TRUE(figures.wrong.empty()) << figures.wrong;
        std::printf("%s from %llu KB to %llu KB: %s\n", command.name,
                    static_cast<unsigned long long>(from / 1024),
                    static_cast<unsigned long long>((first_success + kMargin) / 1024),
                    e2e::describe(figures).c_str());
    }
}

}  // namespace
}  // namespace polyfold::qmxtool_test
