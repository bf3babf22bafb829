/*
 * Holds tasks under a mutex until RunPending takes the whole batch and runs it in posting order.
 */
#include "platform/runtime/core/MainThreadQueue.h"

#include "platform/runtime/core/Log.h"

namespace rt {

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard guard(lock);
    tasks.push_back(std::move(task));
}

void MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard guard(lock);
        // Swapping the batch out lets tasks run without the lock, so a task can call Post without
        // deadlock.
        now.swap(tasks);
    }
    for (auto& task : now) {
        try {
            task();
        } catch (const std::exception& e) {
            log::Error("A task posted to the main thread failed: {}", e.what());
        }
    }
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard guard(lock);
    return tasks.size();
}

}  // namespace rt
