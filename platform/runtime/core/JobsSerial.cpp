// The job system on one thread, for builds without worker threads (the browser):
// every batch runs in order on the caller, which is what the threaded form does
// with one worker, so a run gives the same bits either way.
#include "platform/runtime/core/Jobs.h"

namespace rt::jobs {

void SetWorkers(int count) { (void)count; }

int Workers() { return 1; }

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t)>& fn) {
    (void)grain;
    for (size_t i = 0; i < count; ++i) fn(i);
}

}  // namespace rt::jobs
