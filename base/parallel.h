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
// thread alone. A task whose thread cannot be started (no room for its
// stack, under an address-space limit) runs on the calling thread, after
// the ones before it have been started. A task must not throw: it keeps its
// own failure for the caller.
void run_tasks(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace polyfold
