// polyfold under an address-space limit (ulimit -v): whatever the limit, a
// run either succeeds, or ends with the one-line report of a runtime error
// (203 when an allocation is refused), or is refused by the loader before
// polyfold starts (127). Never a signal, never a second line: an allocation
// refused anywhere, even while the report of an earlier one is being made,
// or on several scanning threads at once, still ends with one report.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/limit_sweep.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// A margin on both sides of a range found by probing, since the layout of a
// process moves a little from one run to the next.
constexpr std::uint64_t kMargin = 32 * kPage;

ProcessResult convert_sample_under(const TempDir& dir, std::uint64_t limit) {
    return run_polyfold({"scene.asc"}, dir.path(), "Box01\ny", limit);
}

TEST(E2EMemoryLimit, EveryLimitEndsWithAStatusNeverWithASignal) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    TempDir probe_dir;
    copy_sample(probe_dir);
    const auto converts = [&](std::uint64_t limit) {
        return convert_sample_under(probe_dir, limit).status == 0;
    };
    const auto loads = [&](std::uint64_t limit) {
        return convert_sample_under(probe_dir, limit).status != 127;
    };

    // The range moves with the build and the machine, so it is found here:
    // from the limit at which the loader first gets polyfold running to the
    // one at which the conversion first succeeds.
    const std::uint64_t enough = doubled_until(converts);
    ASSERT_NE(enough, 0u);
    const std::uint64_t succeeds = first_limit_where(0, enough, converts);
    const std::uint64_t starts = first_limit_where(0, succeeds, loads);
    const std::uint64_t from = starts > kMargin ? starts - kMargin : kPage;
    const std::vector<std::uint64_t> limits = limits_between(from, succeeds + kMargin);

    std::array<TempDir, kSweepWorkers> dirs;
    for (const TempDir& dir : dirs) {
        copy_sample(dir);
    }
    const std::vector<ProcessResult> results = run_under_limits(
        limits, [&](std::uint64_t limit, int w) { return convert_sample_under(dirs[w], limit); });

    const SweepFigures figures = check_endings(limits, results);
    EXPECT_TRUE(figures.wrong.empty()) << figures.wrong;
    // The sweep crossed the range in which polyfold runs short of memory.
    EXPECT_GT(figures.statuses.count(203), 0u)
        << "from " << from / 1024 << " KB to " << (succeeds + kMargin) / 1024 << " KB";
}

// Eight threads scan a scene of many objects, each its own part of the file,
// and under a limit several of them may be refused memory at the same
// moment: the run still ends once, through the main thread, with one report.
// The threads' stacks are 1 MiB (the children's stack limit), so that the
// limits at which some threads start and their buffers then run short lie
// close together, between the one at which the run starts and the one at
// which it first succeeds. Whether two threads are refused at once is a
// race, won at a few limits in a hundred: every third page of that range
// is tried.
TEST(E2EMemoryLimit, ScanningThreadsRefusedTogetherEndWithOneReport) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    TempDir scene_dir;
    std::string scene;
    for (int copy = 0; copy < 3000; ++copy) {
        scene += support::sample_scene();
    }
    const std::string scene_path = scene_dir.write("many.asc", scene);
    std::array<TempDir, kSweepWorkers> dirs;

    struct Kind {
        const char* name;
        std::vector<std::string> (*args)(const std::string& scene, const TempDir& out);
    };
    const Kind kinds[] = {
        {"--list",
         [](const std::string& scene, const TempDir&) {
             return std::vector<std::string>{"--threads", "8", "--list", scene};
         }},
        {"a conversion",
         [](const std::string& scene, const TempDir& out) {
             return std::vector<std::string>{"--threads", "8",  "--object",          "Box01",
                                             "--normals", "-o", out.file("box.qmx"), scene};
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const LimitedRun run = [&](std::uint64_t limit, int w) {
            std::vector<std::string> argv{polyfold_binary()};
            for (const std::string& arg : kind.args(scene_path, dirs[w])) {
                argv.push_back(arg);
            }
            ProcessOptions options;
            options.dir = dirs[w].path();
            options.address_space_limit = limit;
            options.stack_limit = 1024 * 1024;
            return run_process(argv, options);
        };
        const auto succeeds = [&](std::uint64_t limit) { return run(limit, 0).status == 0; };
        const auto loads = [&](std::uint64_t limit) { return run(limit, 0).status != 127; };
        const std::uint64_t enough = doubled_until(succeeds);
        ASSERT_NE(enough, 0u);
        const std::uint64_t first_success = first_limit_where(0, enough, succeeds);
        const std::uint64_t starts = first_limit_where(0, first_success, loads);
        const std::uint64_t from = starts > kMargin ? starts - kMargin : kPage;
        const std::uint64_t to = first_success + kMargin;
        const std::vector<std::uint64_t> limits = limits_between(from, to, 3 * kPage);
        const std::vector<ProcessResult> results = run_under_limits(limits, run);

        const SweepFigures figures = check_endings(limits, results);
        EXPECT_TRUE(figures.wrong.empty()) << figures.wrong;
        EXPECT_GT(figures.statuses.count(203), 0u)
            << "from " << from / 1024 << " KB to " << to / 1024 << " KB";
        std::printf("%s from %llu KB to %llu KB: %s\n", kind.name,
                    static_cast<unsigned long long>(from / 1024),
                    static_cast<unsigned long long>(to / 1024), describe(figures).c_str());
    }
}

}  // namespace
}  // namespace polyfold::e2e
