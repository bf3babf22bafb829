#include "platform/runtime/core/Jobs.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace rt::jobs {

namespace {

int Clamp(int count) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(count, 1, std::min(kMaxWorkers, cores));
}

// One arena of `workers` threads for every batch; by default as many as the limit allows.
struct Pool {
    std::mutex lock;  // guards changing the arena; batches run from the main thread
    int workers = Clamp(kMaxWorkers);
    std::unique_ptr<oneapi::tbb::task_arena> arena =
        workers > 1 ? std::make_unique<oneapi::tbb::task_arena>(workers) : nullptr;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void SetWorkers(int count) {
    Pool& pool = ThePool();
    const std::lock_guard guard(pool.lock);
    const int workers = Clamp(count);
    if (workers == pool.workers) return;
    pool.workers = workers;
    pool.arena.reset();
    if (workers > 1) pool.arena = std::make_unique<oneapi::tbb::task_arena>(workers);
}

int Workers() { return ThePool().workers; }

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t)>& fn) {
    Pool& pool = ThePool();
    if (pool.workers <= 1 || !pool.arena || count <= std::max<size_t>(grain, 1)) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    pool.arena->execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<size_t>(0, count, std::max<size_t>(grain, 1)),
                                  [&](const oneapi::tbb::blocked_range<size_t>& r) {
                                      for (size_t i = r.begin(); i != r.end(); ++i) fn(i);
                                  });
    });
}

}  // namespace rt::jobs
