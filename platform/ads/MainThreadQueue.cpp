#include "platform/ads/MainThreadQueue.h"

#include <exception>

#include "platform/runtime/core/Log.h"

namespace ads {

void FrameQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    queued.push_back(std::move(work));
}

void FrameQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(queued);
    }
    for (auto& work : batch) {
        // One failing piece of work must not drop the rest of the batch.
        try {
            work();
        } catch (const std::exception& e) {
            rt::log::Error("Ads: work queued for the main thread failed: {}", e.what());
        }
    }
}

size_t FrameQueue::pending() const {
    std::lock_guard lock(mutex);
    return queued.size();
}

}  // namespace ads
