/*
 * Finds a range of memory limits, runs a caller's function at each one and judges how the runs
 * ended. Doubling yields an upper bound for the bisection, whose result helps to choose the range
 * to list. The sweep spreads that list over threads yet keeps results in list order, because the
 * check pairs limit and result by index.
 */
#include "tests/e2e/limit_sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

namespace polyfold::e2e {

namespace {

constexpr int kShownEndings = 20;  // the endings that a failure message shows

}  // namespace

std::uint64_t first_limit_where(std::uint64_t below, std::uint64_t above,
                                const std::function<bool(std::uint64_t)>& holds) {
    // `holds` stays false at `below` and true at `above`. With both page-aligned, a gap over one
    // page is at least two, so the rounded-down middle lies strictly between them and the loop
    // ends: 0 and 12288 give 6144, rounded to 4096.
    while (above - below > kPage) {
        const std::uint64_t middle = (below + (above - below) / 2) / kPage * kPage;
        (holds(middle) ? above : below) = middle;
    }
    return above;
}

std::uint64_t doubled_until(const std::function<bool(std::uint64_t)>& holds) {
    for (std::uint64_t limit = std::uint64_t{1} << 20; limit <= std::uint64_t{1} << 32;
         limit *= 2) {
        if (holds(limit)) {
            return limit;
        }
    }
    ADD_FAILURE() << "no limit up to 4 GiB lets the run succeed";
    return 0;
}

std::vector<std::uint64_t> limits_between(std::uint64_t from, std::uint64_t to,
                                          std::uint64_t step) {
    std::vector<std::uint64_t> limits;
    for (std::uint64_t limit = from; limit <= to; limit += step) {
        limits.push_back(limit);
    }
    return limits;
}

std::vector<ProcessResult> run_under_limits(const std::vector<std::uint64_t>& limits,
                                            const LimitedRun& run) {
    // Sized before the threads start, so each writes its own element without a lock and nothing is
    // reallocated.
    std::vector<ProcessResult> results(limits.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kSweepWorkers; ++w) {
        workers.emplace_back([&, w] {
            // The atomic increment hands each index to one worker, so a slow run does not hold up
            // the others.
            for (std::size_t i = next++; i < limits.size(); i = next++) {
                results[i] = run(limits[i], w);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return results;
}

SweepFigures check_endings(const std::vector<std::uint64_t>& limits,
                           const std::vector<ProcessResult>& results,
                           const std::string& report_prefix) {
    const std::regex one_report(report_prefix + "Runtime error ([0-9]+): [^\n]+\n");
    SweepFigures figures;
    int shown = 0;
    const auto show = [&](const std::string& line, const std::string& err) {
        // Counts past the cap too, so 23 wrong endings show 20 and then "and 3 more".
        if (++shown <= kShownEndings) {
            figures.wrong += line + ", " + err + (err.ends_with('\n') ? "" : "\n");
        }
    };
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const ProcessResult& r = results[i];
        const std::string at = std::to_string(limits[i] / 1024) + " KB: ";
        ++figures.runs;
        if (r.timed_out || r.signal != 0) {
            if (!r.timed_out) {
                ++figures.signals[r.signal];
            }
            show(at + (r.timed_out ? "timed out" : "signal " + std::to_string(r.signal)), r.err);
            continue;
        }
        ++figures.statuses[r.status];
        std::smatch m;
        // The match must come first, as it fills `m`; the number reported must equal the exit
        // status. Status 127 passes whatever was written to standard error.
        const bool fits =
            (r.status == 0 && r.err.empty()) || r.status == 127 ||
            (std::regex_match(r.err, m, one_report) && m[1] == std::to_string(r.status));
        if (!fits) {
            show(at + "status " + std::to_string(r.status), r.err);
        }
    }
    if (shown > kShownEndings) {
        figures.wrong += "and " + std::to_string(shown - kShownEndings) + " more\n";
    }
    return figures;
}

std::string describe(const SweepFigures& figures) {
    std::string text = "runs " + std::to_string(figures.runs) + ", statuses";
    for (const auto& [status, runs] : figures.statuses) {
        text += " " + std::to_string(status) + " x" + std::to_string(runs);
    }
    text += ", signals";
    if (figures.signals.empty()) {
        text += " none";
    }
    for (const auto& [signal, runs] : figures.signals) {
        text += " " + std::to_string(signal) + " x" + std::to_string(runs);
    }
    return text;
}

}  // namespace polyfold::e2e
