// What the render benches share: a square of walking figures (the SampleZombie
// template) watched by a camera from behind and above, a renderer drawing into a
// real window, and the frame-time loop.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/render/AnimationSystem.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/render/Window.h"

namespace bench {

inline rt::EngineConfig HordeConfig() {
    rt::log::SetConsole(false);
    rt::RegisterCoreTypes();
    rt::RegisterRenderTypes();
    rt::EngineConfig cfg;
    cfg.assetsDir = DEADAXLE_ASSETS_DIR;
    cfg.fixedFrameTime = 1.0 / 60;
    return cfg;
}

// `count` figures on a square, each a few frames into its walk, and the main
// camera over them, their poses handed over and thinned with distance as the
// game's are. Returns the square's depth and the camera.
struct Horde {
    float depth = 0;
    rt::Camera* camera = nullptr;
};
inline Horde PlaceHorde(rt::Engine& engine, int count) {
    if (!engine.GetSystem<rt::AnimationSystem>()) engine.AddSystem(std::make_unique<rt::AnimationSystem>(engine));
    rt::GameObject& zombie = engine.templates().Get("SampleZombie");
    const int side = int(std::ceil(std::sqrt(double(count))));
    const float spacing = 1.6f;
    for (int i = 0; i < count; ++i) {
        const float x = (float(i % side) - float(side) / 2) * spacing;
        const float z = float(i / side) * spacing;
        rt::GameObject* copy = engine.Instantiate(zombie, {x, 0, z}, rt::math::Euler(0, 180, 0));
        copy->GetComponent<rt::Animator>()->Advance(float(i % 17) * 0.05f);
    }
    const float depth = float(side) * spacing;
    rt::GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, depth * 0.6f + 6, -depth * 0.5f - 8});
    cam->transform().LookAt({0, 0, depth * 0.45f});
    return {depth, cam->AddComponent<rt::Camera>()};
}

// A renderer drawing into a window of that size (SDL's offscreen driver unless a
// display is given); null, with the benchmark skipped, when none can be opened.
inline rt::RenderSystem* AddWindowedRenderer(rt::Engine& engine, benchmark::State& state, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.pacing = false;
    try {
        rt::Window* window = engine.AddSystem(std::make_unique<rt::Window>(engine, options));
        return engine.AddSystem(std::make_unique<rt::RenderSystem>(engine, window));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Seconds per frame over the benchmark's iterations, `step` run after each
// frame and timed with it.
template <typename Step>
double SecondsPerFrame(rt::Engine& engine, benchmark::State& state, Step&& step) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        step();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}
inline double SecondsPerFrame(rt::Engine& engine, benchmark::State& state) {
    return SecondsPerFrame(engine, state, [] {});
}

}  // namespace bench
