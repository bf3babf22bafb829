// Frame time of a horde of animated zombie figures (the SampleZombie template:
// sixteen bevelled and tapering parts and an animator each), for 100, 300 and 1000 figures:
// - HeadlessHorde: the frame without a renderer (animators only): the baseline;
// - GatherHorde: the same plus gathering and batching what the camera sees;
// - RenderedHorde: the same drawn into a 640x360 window (SDL's offscreen driver
//   unless a display is given), with draw calls per frame.
// The gathered and rendered runs report their time against the baseline of the
// same size measured earlier in the same run ("x_headless").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/render/Window.h"

namespace {

std::map<int64_t, double>& Baselines() {
    static std::map<int64_t, double> seconds;
    return seconds;
}

rt::EngineConfig Config() {
    rt::EngineConfig cfg;
    cfg.assetsDir = DEADAXLE_ASSETS_DIR;
    cfg.fixedFrameTime = 1.0 / 60;
    return cfg;
}

// A sun and a camera over a square of `count` figures, each a few frames into its walk.
rt::Camera* Horde(rt::Engine& engine, int count) {
    rt::GameObject& zombie = engine.templates().Get("SampleZombie");
    const int side = int(std::ceil(std::sqrt(double(count))));
    const float spacing = 1.6f;
    for (int i = 0; i < count; ++i) {
        const float x = (float(i % side) - float(side) / 2) * spacing;
        const float z = float(i / side) * spacing;
        rt::GameObject* copy = rt::Instantiate(zombie, {x, 0, z}, rt::math::Euler(0, 180, 0));
        copy->GetComponent<rt::Animator>()->Advance(float(i % 17) * 0.05f);
    }
    rt::GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetRotation(rt::math::Euler(45, -35, 0));
    sun->AddComponent<rt::Light>()->type = rt::LightType::Directional;
    rt::GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    const float depth = float(side) * spacing;
    cam->transform().SetPosition({0, depth * 0.6f + 6, -depth * 0.5f - 8});
    cam->transform().LookAt({0, 0, depth * 0.45f});
    return cam->AddComponent<rt::Camera>();
}

void Prepare() {
    rt::log::SetConsole(false);
    rt::RegisterCoreTypes();
    rt::RegisterRenderTypes();
    rt::Quality::SetLevel(3);
}

void Report(benchmark::State& state, double totalSeconds) {
    const auto it = Baselines().find(state.range(0));
    if (it != Baselines().end() && state.iterations() > 0)
        state.counters["x_headless"] = totalSeconds / double(state.iterations()) / it->second;
}

void BM_HeadlessHorde(benchmark::State& state) {
    Prepare();
    rt::Engine engine(Config());
    Horde(engine, int(state.range(0)));
    engine.Frame();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0) Baselines()[state.range(0)] = total / double(state.iterations());
    state.counters["figures"] = double(state.range(0));
}
BENCHMARK(BM_HeadlessHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GatherHorde(benchmark::State& state) {
    Prepare();
    rt::Engine engine(Config());
    auto* renderer = engine.AddSystem(std::make_unique<rt::RenderSystem>(engine));
    rt::Camera* camera = Horde(engine, int(state.range(0)));
    rt::RenderFrame frame;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        renderer->Gather(*camera, {1280, 720}, frame);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, total);
    state.counters["batches"] = double(frame.batches.size());
    state.counters["instances"] = double(frame.instances.size());
}
BENCHMARK(BM_GatherHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RenderedHorde(benchmark::State& state) {
    Prepare();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::Engine engine(Config());
    rt::WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.vsync = false;
    options.pacing = false;
    rt::Window* window = nullptr;
    try {
        window = engine.AddSystem(std::make_unique<rt::Window>(engine, options));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto* renderer = engine.AddSystem(std::make_unique<rt::RenderSystem>(engine, window));
    Horde(engine, int(state.range(0)));
    engine.Frame();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, total);
    state.counters["draw_calls"] = renderer->lastDrawCalls();
    state.counters["instances"] = rt::Stats::Get("render.instances");
    rt::Application::SetHeadless(true);
}
BENCHMARK(BM_RenderedHorde)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
