#include "base/parallel.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "base/signals.h"

namespace polyfold {

namespace {

// Waits for the threads however the caller's part ends.
struct JoinThreads {
    std::vector<std::thread>& threads;
    ~JoinThreads() {
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
};

}  // namespace

void run_tasks(std::size_t count, const std::function<void(std::size_t)>& task) {
    run_tasks_beside(count, task, [] {});
}

void run_tasks_beside(std::size_t count, const std::function<void(std::size_t)>& task,
                      const std::function<void()>& beside) {
    if (count == 1) {
        task(0);
        beside();
        return;
    }
    std::exception_ptr beside_failure;
    // Room for every failure, taken before any thread starts.
    std::vector<std::exception_ptr> failures(count);
    const auto run_one = [&](std::size_t k) {
        try {
            task(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    {
        // The calling thread runs no task of its own (only `beside`): a
        // thread started beside a busy one is often left to share its
        // processor, and two tasks then take as long as one thread doing
        // both.
        std::vector<std::thread> threads;
        threads.reserve(count);
        const JoinThreads join{threads};
        std::size_t started = 0;
        {
            const SignalBlock block;
            for (; started < count; ++started) {
                try {
                    threads.emplace_back(run_one, started);
                } catch (const std::system_error&) {
                    break;  // this task and the rest run here, one after another
                }
            }
        }
        for (std::size_t k = started; k < count; ++k) {
            run_one(k);
        }
        try {
            beside();
        } catch (...) {
            beside_failure = std::current_exception();
        }
    }
    if (beside_failure) {
        std::rethrow_exception(beside_failure);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace polyfold
