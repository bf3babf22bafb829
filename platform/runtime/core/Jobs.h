// Work spread over a few worker threads (oneTBB underneath) for the parts of a
// frame that are independent of each other, such as applying every animator's
// pose, or the physics step's narrow phase and contact solver. Jobs only compute
// or write state that no other job of the same batch touches; whatever has to
// reach the rest of the game in order (messages, events, field writes) is
// collected by the job and applied afterwards on the main thread, so a run is the
// same with the workers on or off.
//
// The switch: SetWorkers(1) runs every job inline on the calling thread; up to
// kMaxWorkers threads share the work otherwise. Both are for the main thread only.
#pragma once

#include <cstddef>
#include <functional>

namespace rt::jobs {

inline constexpr int kMaxWorkers = 4;

// How many threads (the caller included) share a batch: 1 is off. Clamped to
// 1..kMaxWorkers and to the machine's processors.
void SetWorkers(int count);
int Workers();

// Calls fn(i) for every i in [0, count), spread over the workers in chunks of at
// least `grain` indices; returns when all are done. With one worker, in order.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t)>& fn);

}  // namespace rt::jobs
