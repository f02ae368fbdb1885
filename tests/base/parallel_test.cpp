// run_tasks: every task once, task 0 on the caller and the others on threads
// of their own; a failure on a thread comes back to the caller once all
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

TEST(RunTasks, RunsEveryTaskOnceTaskZeroOnTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(6);
    std::vector<std::atomic<int>> runs(6);
    run_tasks(6, [&](std::size_t k) {
        ++runs[k];
        ran_on[k] = std::this_thread::get_id();
    });
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(runs[k], 1) << k;
        EXPECT_EQ(ran_on[k] == caller, k == 0) << k;
    }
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
