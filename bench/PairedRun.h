// Times a measured step and its bare baseline in the same iteration, so that
// both see the same machine state, and reports both and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {

// A smoke run (DEADAXLE_BENCH_SMOKE set, as the test suite runs each benchmark):
// every fixed count of frames or iterations becomes 1, so that the benchmark only
// shows that it still builds and runs.
inline bool Smoke() {
    static const bool smoke = std::getenv("DEADAXLE_BENCH_SMOKE") != nullptr;
    return smoke;
}
inline int Count(int full) { return Smoke() ? 1 : full; }

// Runs `ours()` then `bare()` once per iteration. The iteration time is that of
// `ours` when the benchmark uses manual time. Counters: <oursName>, <bareName>
// (in `scale` units per iteration: 1e3 for ms, 1e6 for µs) and ratio.
template <typename Ours, typename Bare>
void RunPaired(benchmark::State& state, Ours&& ours, Bare&& bare, const std::string& oursName,
               const std::string& bareName, double scale) {
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        bare();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += a;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    const double iterations = double(state.iterations());
    state.counters[oursName] = oursSeconds / iterations * scale;
    state.counters[bareName] = bareSeconds / iterations * scale;
    state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}

}  // namespace bench
