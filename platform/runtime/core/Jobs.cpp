#include "platform/runtime/core/Jobs.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

namespace rt::jobs {

namespace {

int Clamp(int count) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(count, 1, std::min(kMaxWorkers, cores));
}

// One arena per worker count, made when first used and kept: switching the
// workers off and on again (a bench does it every frame) starts no threads.
// Only the main thread sets the workers and starts batches, so nothing is locked.
struct Pool {
    int workers = Clamp(kMaxWorkers);
    std::array<std::unique_ptr<oneapi::tbb::task_arena>, kMaxWorkers + 1> arenas;
    oneapi::tbb::task_arena* Arena() {
        if (workers <= 1) return nullptr;
        auto& arena = arenas[size_t(workers)];
        if (!arena) arena = std::make_unique<oneapi::tbb::task_arena>(workers);
        return arena.get();
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void SetWorkers(int count) {
    ThePool().workers = Clamp(count);
}

int Workers() { return ThePool().workers; }

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t)>& fn) {
    Pool& pool = ThePool();
    oneapi::tbb::task_arena* arena = nullptr;
    if (pool.workers > 1 && count > std::max<size_t>(grain, 1)) arena = pool.Arena();
    if (!arena) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    arena->execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<size_t>(0, count, std::max<size_t>(grain, 1)),
                                  [&](const oneapi::tbb::blocked_range<size_t>& r) {
                                      for (size_t i = r.begin(); i != r.end(); ++i) fn(i);
                                  });
    });
}

}  // namespace rt::jobs
