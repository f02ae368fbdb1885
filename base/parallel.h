// Work split over threads, for the passes that read parts of the scene file
// at once.
#pragma once

#include <cstddef>
#include <functional>

namespace polyfold {

// Runs task(0) to task(count - 1) at once and returns when all have ended:
// a single task on the calling thread, else every one on a thread of its
// own while the calling thread waits, the threads started with every signal
// held back, so that Ctrl-C, Ctrl-Z and the ending signals reach the main
// thread alone. A task whose thread cannot be started (std::system_error:
// no room for its stack, under an address-space limit) runs on the calling
// thread, after the ones before it have been started; a refused allocation
// while a thread is being started ends the run as any other (std::bad_alloc,
// once the started threads have ended). A task that throws ends with its
// exception kept; once every task has ended, the kept exception of the
// lowest-numbered one is thrown again on the calling thread (so a refusal
// on a thread, base/out_of_memory, is reported by the main thread).
void run_tasks(std::size_t count, const std::function<void(std::size_t)>& task);

// The same, with `beside` run on the calling thread while the tasks run
// (once every thread has been started; after the tasks that run on the
// calling thread, when some thread could not be started). An exception from
// `beside` is thrown again once every task has ended, ahead of theirs.
void run_tasks_beside(std::size_t count, const std::function<void(std::size_t)>& task,
                      const std::function<void()>& beside);

}  // namespace polyfold
