// run_tasks: every task once, a single one on the caller and several each on
// a thread of its own; a failure on a thread comes back to the caller once all
// have ended.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace polyfold {
namespace {

TEST(RunTasks, RunsEveryTaskOnceEachOnAThreadOfItsOwn) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(6);
    std::vector<std::atomic<int>> runs(6);
    run_tasks(6, [&](std::size_t k) {
        ++runs[k];
        ran_on[k] = std::this_thread::get_id();
    });
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(runs[k], 1) << k;
        EXPECT_NE(ran_on[k], caller) << k;
        for (std::size_t j = 0; j < k; ++j) {
            EXPECT_NE(ran_on[j], ran_on[k]) << j << " " << k;
        }
    }
    // One task needs no thread.
    std::thread::id one;
    run_tasks(1, [&](std::size_t) { one = std::this_thread::get_id(); });
    EXPECT_EQ(one, caller);
    run_tasks(0, [](std::size_t) { ADD_FAILURE() << "no task to run"; });
}

// A refused allocation on a scanning thread is one of these: it must reach
// the main thread, never end the process from the thread.
TEST(RunTasks, AFailureOnAThreadIsThrownOnTheCallerOnceAllHaveEnded) {
    std::atomic<int> ended{0};
    const auto fails_on = [&](std::size_t k) {
        if (k == 2) {
            throw std::bad_alloc();
        }
        if (k == 3) {
            throw std::runtime_error("task 3");
        }
        ++ended;
    };
    EXPECT_THROW(run_tasks(5, fails_on), std::bad_alloc);  // the lowest-numbered failure
    EXPECT_EQ(ended, 3);

    ended = 0;
    EXPECT_THROW(run_tasks(4,
                           [&](std::size_t k) {
                               if (k == 0) {
                                   throw std::runtime_error("task 0");
                               }
                               ++ended;
                           }),
                 std::runtime_error);
    EXPECT_EQ(ended, 3);  // the threads' tasks ran to their end all the same
}

}  // namespace
}  // namespace polyfold
