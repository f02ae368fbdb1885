// polyfold under an address-space limit (ulimit -v): whatever the limit, a
// run either converts, or ends with the one-line report of status 203, or is
// refused by the loader before polyfold starts (127). Never a signal, never a
// second line: an allocation refused anywhere, even while the report of an
// earlier one is being made, still ends with status 203.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

constexpr std::uint64_t kPage = 4096;

ProcessResult convert_sample_under(const TempDir& dir, std::uint64_t limit) {
    return run_polyfold({"scene.asc"}, dir.path(), "Box01\ny", limit);
}

// The smallest page-aligned limit in (below, above] for which `holds` is
// true, given that it holds at `above` and not at `below`.
std::uint64_t first_limit_where(std::uint64_t below, std::uint64_t above,
                                const std::function<bool(std::uint64_t)>& holds) {
    while (above - below > kPage) {
        const std::uint64_t middle = (below + (above - below) / 2) / kPage * kPage;
        (holds(middle) ? above : below) = middle;
    }
    return above;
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
    std::uint64_t enough = std::uint64_t{1} << 20;
    while (!converts(enough)) {
        ASSERT_LT(enough, std::uint64_t{1} << 32) << "no limit lets the sample convert";
        enough *= 2;
    }
    const std::uint64_t succeeds = first_limit_where(0, enough, converts);
    const std::uint64_t starts = first_limit_where(0, succeeds, loads);
    // A margin on both sides, since the layout of a process moves a little
    // from one run to the next.
    const std::uint64_t margin = 32 * kPage;
    const std::uint64_t from = starts > margin ? starts - margin : kPage;
    const std::uint64_t to = succeeds + margin;

    std::vector<std::uint64_t> limits;
    for (std::uint64_t limit = from; limit <= to; limit += kPage) {
        limits.push_back(limit);
    }
    std::vector<ProcessResult> results(limits.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&] {
            TempDir dir;
            copy_sample(dir);
            for (std::size_t i = next++; i < limits.size(); i = next++) {
                results[i] = convert_sample_under(dir, limits[i]);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    // Every run that ends otherwise is a line of the failure message.
    static const std::regex one_report("Runtime error 203: [^\n]*\n");
    std::map<int, int> statuses;
    std::string wrong;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const ProcessResult& r = results[i];
        const std::string at = std::to_string(limits[i] / 1024) + " KB: ";
        if (r.timed_out || r.signal != 0) {
            wrong += at + (r.timed_out ? "timed out" : "signal " + std::to_string(r.signal)) +
                     ", " + r.err;
            continue;
        }
        ++statuses[r.status];
        const bool fits = (r.status == 0 && r.err.empty()) ||
                          (r.status == 203 && std::regex_match(r.err, one_report)) ||
                          r.status == 127;  // the loader's own message
        if (!fits) {
            wrong += at + "status " + std::to_string(r.status) + ", " + r.err;
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
    // The sweep crossed the range in which polyfold runs short of memory.
    EXPECT_GT(statuses[203], 0) << "from " << from / 1024 << " KB to " << to / 1024 << " KB";
}

}  // namespace
}  // namespace polyfold::e2e
