// Work posted from any thread that runs on the main thread at the start of the next
// frame, in posting order. The one place of the runtime with a lock: code on other
// threads (an SDK's callbacks, a worker) hands its results to the game through it.
//
//   rt::MainThreadQueue& queue = engine.mainThread();  // taken on the main thread
//   std::thread([&queue] { queue.Post([] { /* runs on the main thread */ }); });
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace rt {

class MainThreadQueue {
public:
    // Safe from any thread, also from inside a posted task (that one runs next frame).
    void Post(std::function<void()> task);
    // Runs what was posted before this call; the engine calls it as a frame begins.
    void RunPending();
    size_t Pending() const;

private:
    mutable std::mutex lock;
    std::vector<std::function<void()>> tasks;
};

}  // namespace rt
