// The rendered frame of a horde of animated figures (the SampleZombie template) at
// 300 and 1000 figures for each of the six graphics quality levels, drawn into a
// 1280x720 window (SDL's offscreen driver unless a display is given). Each level
// reports its time against Very Low of the same size measured earlier in the same
// run ("x_very_low"), the draw calls per frame and the instances drawn.
#include <benchmark/benchmark.h>

#include <map>

#include "bench/platform/runtime/render/HordeScene.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"

namespace {

std::map<int64_t, double>& VeryLowSeconds() {
    static std::map<int64_t, double> seconds;
    return seconds;
}

// A night square of `count` walking figures under a moon, with four lamps, so that
// every effect of the image pass has something to work on.
void NightHorde(rt::Engine& engine, int count) {
    const float depth = bench::PlaceHorde(engine, count).depth;
    rt::GameObject* env = engine.CreateObject("Environment");
    auto* e = env->AddComponent<rt::Environment>();
    e->skyColor = {0.03f, 0.04f, 0.09f, 1};
    e->horizonColor = {0.07f, 0.08f, 0.13f, 1};
    e->ambientSkyColor = {0.14f, 0.16f, 0.25f, 1};
    e->ambientGroundColor = {0.06f, 0.06f, 0.07f, 1};
    e->fogColor = {0.06f, 0.07f, 0.11f, 1};
    rt::GameObject* sun = engine.CreateObject("Moon");
    sun->transform().SetRotation(rt::math::Euler(45, -35, 0));
    auto* moon = sun->AddComponent<rt::Light>();
    moon->type = rt::LightType::Directional;
    moon->intensity = 0.3f;
    for (int i = 0; i < 4; ++i) {
        rt::GameObject* lamp = engine.CreateObject("Lamp");
        lamp->transform().SetPosition({(float(i % 2) - 0.5f) * depth, 4, float(i / 2) * depth});
        auto* light = lamp->AddComponent<rt::Light>();
        light->type = rt::LightType::Point;
        light->range = 14;
        light->intensity = 2;
        auto* bulb = lamp->AddComponent<rt::MeshRenderer>();
        bulb->SetEmission({1, 0.85f, 0.6f, 1});
        bulb->SetEmissionIntensity(3);
    }
}

void BM_RenderedHordeAtQuality(benchmark::State& state) {
    const int figures = int(state.range(0));
    const int level = int(state.range(1));
    rt::Engine engine(bench::HordeConfig());
    rt::Quality::SetLevel(engine, level);
    rt::RenderSystem* renderer = bench::AddWindowedRenderer(engine, state, 1280, 720);
    if (!renderer) return;
    NightHorde(engine, figures);
    engine.Frame();
    const double perFrame = bench::SecondsPerFrame(engine, state);
    if (level == 0) VeryLowSeconds()[figures] = perFrame;
    const auto base = VeryLowSeconds().find(figures);
    if (base != VeryLowSeconds().end() && base->second > 0) state.counters["x_very_low"] = perFrame / base->second;
    state.counters["draw_calls"] = renderer->lastDrawCalls();
    state.counters["instances"] = rt::Stats::Get("render.instances");
}
BENCHMARK(BM_RenderedHordeAtQuality)
    ->ArgsProduct({{300, 1000}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"figures", "quality"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
