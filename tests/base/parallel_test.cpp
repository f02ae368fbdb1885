// run_tasks: every task once, a single one on the caller and several each on
// a thread of its own; a failure on a thread comes back to the caller once all
// have ended. run_tasks_beside: the caller's own part runs while the threads
// do, and its failure comes first.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The caller's part runs beside the tasks: here each task waits for what
// the caller's part gives it, and the caller's part for every task.
TEST(RunTasks, BesideRunsOnTheCallerWhileTheTasksRun) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> given{0};
    std::atomic<int> waited{0};
    std::atomic<int> saw_it{0};
    const auto task = [&](std::size_t) {
        ++waited;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (given.load() == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        saw_it += given.load();
    };
    std::thread::id beside_on;
    run_tasks_beside(4, task, [&] {
        beside_on = std::this_thread::get_id();
        while (waited.load() < 4) {
            std::this_thread::yield();
        }
        given = 1;
    });
    EXPECT_EQ(beside_on, caller);
    EXPECT_EQ(saw_it, 4);

    // One task runs on the caller, before its part.
    std::vector<int> order;
    run_tasks_beside(
        1, [&](std::size_t) { order.push_back(1); }, [&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(RunTasks, AFailureBesideIsThrownOnceTheTasksHaveEndedAheadOfTheirs) {
    std::atomic<int> ended{0};
    const auto task = [&](std::size_t k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (k == 0) {
            throw std::bad_alloc();
        }
        ++ended;
    };
    EXPECT_THROW(run_tasks_beside(3, task, [] { throw std::runtime_error("beside"); }),
                 std::runtime_error);
    EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace polyfold
