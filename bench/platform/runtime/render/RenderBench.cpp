// Frame time of a horde of animated zombie figures (the SampleZombie template:
// sixteen bevelled and tapering parts and an animator each), for 100, 300 and 1000 figures:
// - HeadlessHorde: the frame without a renderer (animators only): the baseline;
// - GatherHorde: the same plus gathering and batching what the camera sees;
// - RenderedHorde: the same drawn into a 640x360 window (SDL's offscreen driver
//   unless a display is given), with draw calls per frame.
// The gathered and rendered runs report their time against the baseline of the
// same size measured earlier in the same run ("x_headless").
#include <benchmark/benchmark.h>

#include <map>

#include "bench/platform/runtime/render/HordeScene.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/Light.h"

namespace {

std::map<int64_t, double>& Baselines() {
    static std::map<int64_t, double> seconds;
    return seconds;
}

// A sun over the square of figures.
rt::Camera* Horde(rt::Engine& engine, int count) {
    rt::Quality::SetLevel(engine, 3);
    rt::GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetRotation(rt::math::Euler(45, -35, 0));
    sun->AddComponent<rt::Light>()->type = rt::LightType::Directional;
    return bench::PlaceHorde(engine, count).camera;
}

void Report(benchmark::State& state, double perFrame) {
    const auto it = Baselines().find(state.range(0));
    if (it != Baselines().end() && it->second > 0) state.counters["x_headless"] = perFrame / it->second;
}

void BM_HeadlessHorde(benchmark::State& state) {
    rt::Engine engine(bench::HordeConfig());
    Horde(engine, int(state.range(0)));
    engine.Frame();
    Baselines()[state.range(0)] = bench::SecondsPerFrame(engine, state);
    state.counters["figures"] = double(state.range(0));
}
BENCHMARK(BM_HeadlessHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GatherHorde(benchmark::State& state) {
    rt::Engine engine(bench::HordeConfig());
    auto* renderer = engine.AddSystem(std::make_unique<rt::RenderSystem>(engine));
    rt::Camera* camera = Horde(engine, int(state.range(0)));
    rt::RenderFrame frame;
    Report(state, bench::SecondsPerFrame(engine, state, [&] { renderer->Gather(*camera, {1280, 720}, frame); }));
    state.counters["batches"] = double(frame.batches.size());
    state.counters["instances"] = double(frame.instances.size());
}
BENCHMARK(BM_GatherHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RenderedHorde(benchmark::State& state) {
    rt::Engine engine(bench::HordeConfig());
    rt::RenderSystem* renderer = bench::AddWindowedRenderer(engine, state, 640, 360);
    if (!renderer) return;
    Horde(engine, int(state.range(0)));
    engine.Frame();
    Report(state, bench::SecondsPerFrame(engine, state));
    state.counters["draw_calls"] = renderer->lastDrawCalls();
    state.counters["instances"] = rt::Stats::Get("render.instances");
}
BENCHMARK(BM_RenderedHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
