// Work handed from other threads (the test ad network's worker) to the game's main
// thread. The SDK posts through this small interface so that it does not depend on
// how the runtime runs queued work; FrameQueue is the form used here, drained by
// the ads system at the start of each frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace ads {

class MainThreadPoster {
public:
    virtual ~MainThreadPoster() = default;
    // Safe from any thread; `work` runs on the main thread at the next frame.
    virtual void Post(std::function<void()> work) = 0;
};

class FrameQueue : public MainThreadPoster {
public:
    void Post(std::function<void()> work) override;
    // Runs what was posted before this call, in posting order; work posted while it
    // runs waits for the next call (the next frame).
    void RunPending();
    size_t pending() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> queued;
};

}  // namespace ads
