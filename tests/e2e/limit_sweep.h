// Runs of a program under many address-space limits (ulimit -v), for the
// tests that hold polyfold and qmxtool to their endings when memory runs
// out: the limits chosen, the runs made side by side, and every ending
// checked against the ones allowed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {

inline constexpr std::uint64_t kPage = 4096;

// The smallest page-aligned limit in (below, above] for which `holds` is
// true, given that it holds at `above` and not at `below`.
std::uint64_t first_limit_where(std::uint64_t below, std::uint64_t above,
                                const std::function<bool(std::uint64_t)>& holds);

// A limit at which `holds` is true, doubling from 1 MiB; the test fails (and
// 0 is returned) when there is none below 4 GiB.
std::uint64_t doubled_until(const std::function<bool(std::uint64_t)>& holds);

// Every `step` bytes from `from` to `to`, both page-aligned.
std::vector<std::uint64_t> limits_between(std::uint64_t from, std::uint64_t to,
                                          std::uint64_t step = kPage);

// `run(limit, worker)` for every limit, on a few threads at once; `worker`
// (0 to workers - 1) tells the thread that makes the run, so that each may
// have a folder of its own. The results are in the order of `limits`.
using LimitedRun = std::function<ProcessResult(std::uint64_t limit, int worker)>;
inline constexpr int kSweepWorkers = 8;
std::vector<ProcessResult> run_under_limits(const std::vector<std::uint64_t>& limits,
                                            const LimitedRun& run);

// What the runs of a sweep came to.
struct SweepFigures {
    int runs = 0;
    std::map<int, int> statuses;  // exit status -> runs
    std::map<int, int> signals;   // signal -> runs
    // The runs that ended otherwise than allowed, with their limits and
    // standard error: the first few, and how many more; empty when none.
    std::string wrong;
};

// Checks every ending. Allowed: status 0 with nothing on standard error; a
// runtime error: a status N with exactly one line on standard error,
// `report_prefix` "Runtime error N: " and a description; status 127, the
// loader's refusal before the program starts. Never a signal, never a run
// that had to be killed.
SweepFigures check_endings(const std::vector<std::uint64_t>& limits,
                           const std::vector<ProcessResult>& results,
                           const std::string& report_prefix = "");

// "runs 812, statuses 0 x700, 203 x112, signals none": for the test's log.
std::string describe(const SweepFigures& figures);

}  // namespace polyfold::e2e
