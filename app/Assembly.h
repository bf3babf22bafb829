// How an engine of this game is put together: one options record, one function that
// builds the engine with its systems in the documented order, and the run of the
// executable on top of it. The executable and every game-level test fixture build
// their engine here, so a test runs with the same systems as the game.
//
// Systems, in the order the frame loop walks them (each hook of a frame runs
// through them in this order):
//   Window (windowed only) - RenderSystem - HttpSystem - AudioSystem - UiSystem -
//   DevOverlay - AdsSystem - PhysicsSystem - InputSystem - then the drivers that were asked for:
//   ScriptPlayer, InputRecorder, Autopilot, WaveRunReport, StateTrace.
// Before the systems, the layers install themselves: game::Install, menu::Install,
// services::Install (one header per layer: game/Install.h, menu/Install.h,
// services/Install.h).
//
// How to...
// - register a component class: add its Register...Types() call (or StaticType())
//   to the install function of its layer; the runtime's own classes are listed in
//   RegisterRuntimeTypes() in Assembly.cpp. That is the only list of types.
// - provide a hook to the runtime (what the autopilot chases, the start control):
//   set it on the engine inside the layer's install function, e.g.
//   rt::Autopilot::SetHooks(engine, ...). Hooks and settings are kept by the engine.
// - hand a layer a setting from the command line: add it to the layer's Options
//   (services::Options) or to EngineOptions, and pass it in BuildEngine; never
//   through a static set before the engine exists.
// - build an engine in a test: EngineOptions o; o.dataDir = tmp; o.audio =
//   rt::AudioOutput::None; auto engine = BuildEngine(o); then engine->Frame(dt).
//   tests/game/GameTest.h does this for the game's tests.
// - reach a system from a component: engine.RequireSystem<rt::PhysicsSystem>() (or
//   PhysicsSystem::Of(engine)); a system the engine was not built with is a
//   rt::MissingSystem error naming it, never added on first use. A component
//   reaches its engine through engine() (its object's engine()).
// - read the clock, the input or the store from a component: engine().time().delta()
//   (and .now(), .unscaledDeltaTime, .SetScale(s)), rt::Input::GetAxis(engine(), name),
//   rt::Prefs::GetInt(engine(), key); every free function of the runtime that needs
//   an engine takes it first. Only the static interfaces named on the engine's Current()
//   (Engine.h) find the engine of their thread.
// - keep state per engine (a list of enabled things, a cache, a warn-once set):
//   engine.Registry<T>(). It dies with the engine; the next engine starts clean.
// - hand the game a fact of the application (version, data folder, orientation,
//   headless) or the seed: EngineOptions, which BuildEngine writes into the
//   engine's ApplicationFacts and Random; game code reads engine().application()
//   and draws from engine().random().
// - hand work from another thread to the game: take engine.mainThread() on the main
//   thread and Post(fn) from any thread; fn runs on the main thread at the start
//   of the next frame, in posting order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/audio/AudioDevice.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/Window.h"
#include "services/Install.h"

struct EngineOptions {
    // --- what the engine runs on
    bool headless = true;                  // no window, no GPU
    std::optional<rt::AudioOutput> audio;  // default: Loopback headless, Device windowed
    std::optional<double> fixedFrameTime;  // seconds per frame; real time when unset
    std::optional<uint64_t> seed;          // of the engine's random generator
    std::filesystem::path dataDir;         // the player's store; empty: the default folder
    std::filesystem::path assetsDir;       // empty: the game's own assets
    services::Options services;            // remote addresses
    std::optional<int> workers;            // threads sharing a frame's independent work (1: off); default 4
    std::filesystem::path adsConfig;       // the test ad network's settings; empty: the assets' own
    // No request goes out (each ends at once as a connection error: the services
    // fall back on their cached copies and defaults) and no advertisement fills,
    // so that nothing in the run waits on the network's timing.
    bool offline = false;

    // --- the window (windowed runs)
    rt::WindowOptions window;
    std::string screenshot;      // save the last of `screenshotFrames` frames as this PNG
    int screenshotFrames = 1;
    std::string orientation;     // a fixed screen orientation instead of the window's shape
    std::optional<int> quality;  // graphics quality level index instead of the default
    bool overlay = false;        // the developer overlay shown from the start
    bool touchControls = false;  // the on-screen driving controls shown from the start

    // --- drivers
    std::filesystem::path script;  // timed inputs to play
    std::filesystem::path record;  // where to write what the player does
    bool autopilot = false;
    bool campaign = false;    // the autopilot shops in the garage between waves until the last is won
    bool waveReport = false;  // a summary of each wave's result; a run begun in a wave ends after it
    std::filesystem::path traceHash;    // write the world's state hash once a second of game time
    std::filesystem::path verifyTrace;  // compare the run with a trace written so
};

// Makes the engine with the application's facts (version, data folder, headless,
// orientation) and the seed of its random generator, and adds its systems in the
// order above; of the process it sets only the job workers' count. Throws rt::ContentError on broken
// content and std::runtime_error when a screenshot run gets no window.
std::unique_ptr<rt::Engine> BuildEngine(const EngineOptions& options);

// The executable's run: limits and the first scene on top of the engine's options.
struct RunOptions {
    EngineOptions engine;
    std::string scene;       // empty: build index 0
    long long frames = 0;    // stop after this many frames (0: no limit)
    double maxSeconds = 0;   // stop after this much game time (0: no limit)
    std::string logFile;     // empty: the log folder of the data folder
    int wave = 0;            // 1-based: play this wave (0: the scene's, or the store's choice)
    bool logToTerminal = false;  // a windowed run shows every line, not only warnings and errors
    int zombies = 0;             // > 0: the played wave has this many walkers instead of its own units
    bool frameTimes = false;     // log the engine's frame times while a wave is played, at the end
};

// Builds the engine, loads the first scene and runs frames until the game quits or a
// limit is reached. When the first scene is a wave's (or `wave` is given) that wave
// is selected in the store first, unlocked when needed. The exit status of the
// executable: 1 when a verified trace differs, 2 on broken content or options and
// when the recording or the trace could not be written.
int RunGame(const RunOptions& options);
