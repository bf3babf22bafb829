// deadaxle: the game's executable. Parses the command line, sets up the runtime and
// its backends, loads the first scene and runs the frame loop, in a window or
// headless.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/input/InputWindowGlue.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/PrefsCommand.h"
#include "platform/runtime/ui/DevOverlay.h"
#include "platform/runtime/ui/UiSystem.h"
#include "app/AutopilotHooks.h"
#include "app/WaveRunReport.h"
#include "game/enemies/Types.h"
#include "game/presentation/Types.h"
#include "game/session/Types.h"
#include "services/remote/MainRemoteManager.h"
#include "services/ads/AdsController.h"
#include "platform/ads/AdsSystem.h"
#include "app/AutopilotHooks.h"
#include "app/WaveRunReport.h"

namespace {

struct Options {
    bool headless = false;
    bool overlay = false;
    bool touchControls = false;
    bool fullscreen = false;
    std::string screenshot;
    std::string scene;
    long long frames = 0;
    double maxSeconds = 0;
    double fixedDt = 0;
    uint64_t seed = 0;
    bool seedSet = false;
    std::string dataDir;
    std::string logFile;
    std::string assetsDir = DEADAXLE_ASSETS_DIR;
    std::string orientation;
    RemoteAddresses remote;  // --settings-url and the promotion addresses
    std::string adsConfig;   // the test ad network's settings; empty: the assets' own
    std::string script;      // timed inputs to play
    std::string record;      // where to write what the player did
    bool autopilot = false;
};

// Every class that scene and template files may name.
void RegisterAllTypes() {
    rt::RegisterCoreTypes();
    rt::RegisterPhysicsTypes();
    rt::RegisterVehicleTypes();
    rt::RegisterUiTypes();
    rt::RegisterAudioTypes();
    rt::RegisterRenderTypes();
    RegisterRemoteTypes();
    RegisterAdsTypes();
    game::RegisterSessionTypes();
    game::RegisterEnemyTypes();
    game::RegisterPresentationTypes();
}

int RunGame(const Options& opt) {
    const std::filesystem::path dataDir = opt.dataDir.empty() ? rt::DefaultDataFolder() : std::filesystem::path(opt.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!opt.logFile.empty()) rt::log::OpenSingleFile(opt.logFile);
    else rt::log::OpenFile(opt.dataDir.empty() ? rt::log::DefaultFolder() : dataDir);

    rt::Application::SetVersion(DEADAXLE_VERSION);
    rt::Application::SetDataPath(dataDir);
    rt::Application::SetHeadless(opt.headless);
    if (!opt.orientation.empty()) rt::FixOrientation(rt::ParseOrientation(opt.orientation));
    if (opt.seedSet) rt::Random::Seed(opt.seed);
    RegisterAllTypes();
    MainRemoteManager::OverrideAddresses(opt.remote);

    rt::EngineConfig cfg;
    cfg.assetsDir = opt.assetsDir;
    if (opt.fixedDt > 0) cfg.fixedFrameTime = opt.fixedDt;
    std::optional<rt::Engine> engine;
    rt::Window* window = nullptr;
    ads::AdsSystem* adsSystem = nullptr;
    try {
        engine.emplace(cfg);
        if (!opt.headless) {
            // A screenshot run goes as fast as it can; a game keeps to the frame rate.
            rt::WindowOptions wo;
            wo.fullscreen = opt.fullscreen;
            wo.vsync = wo.pacing = opt.screenshot.empty();
            wo.trackOrientation = opt.orientation.empty();
            try {
                window = engine->AddSystem(std::make_unique<rt::Window>(*engine, wo));
            } catch (const std::exception& e) {
                rt::log::Error("{}", e.what());
                if (!opt.screenshot.empty()) return 2;
                rt::log::Warning("Running headless: no window");
                rt::Application::SetHeadless(true);
            }
        }
        engine->AddSystem(std::make_unique<rt::RenderSystem>(*engine, window));
        if (window && !opt.screenshot.empty()) window->ScreenshotAfterFrames(opt.screenshot, opt.frames > 0 ? int(opt.frames) : 1);
        engine->AddSystem(std::make_unique<rt::HttpSystem>());
        // Headless runs mix sound on the frame clock and discard it; a machine
        // without sound hardware runs on silently.
        engine->AddSystem(std::make_unique<rt::AudioSystem>(opt.headless ? rt::AudioOutput::Loopback : rt::AudioOutput::Device));
        engine->AddSystem(std::make_unique<rt::UiSystem>())->ForceTouchControls(opt.touchControls);
        engine->AddSystem(std::make_unique<rt::DevOverlay>())->SetVisible(opt.overlay);
        const std::filesystem::path adsConfig =
            opt.adsConfig.empty() ? std::filesystem::path(opt.assetsDir) / ads::kTestNetworkConfigPath : std::filesystem::path(opt.adsConfig);
        adsSystem = engine->AddSystem(std::make_unique<ads::AdsSystem>(*engine, ads::TestNetworkConfig::Load(adsConfig), opt.seed));
        // Physics and input before anything plays: systems are not added mid-frame.
        engine->AddSystem(std::make_unique<rt::PhysicsSystem>(*engine));
        rt::InputSystem& input = rt::InputSystem::Of(*engine);
        rt::AttachInputToWindow(input);
        if (!opt.script.empty())
            engine->AddSystem(std::make_unique<rt::ScriptPlayer>(*engine, rt::ScriptPlayer::Load(opt.script, input)));
        if (!opt.record.empty()) engine->AddSystem(std::make_unique<rt::InputRecorder>(*engine, opt.record));
        if (opt.autopilot) {
            InstallAutopilotHooks();
            engine->AddSystem(std::make_unique<rt::Autopilot>(*engine));
            // Nobody watches a headless autopilot run: it ends after the result.
            if (opt.headless) engine->AddSystem(std::make_unique<WaveRunReport>());
        }
        const auto& build = engine->project().buildList();
        const std::string scene = !opt.scene.empty() ? opt.scene : (build.empty() ? std::string() : build.front());
        if (scene.empty()) {
            rt::log::Error("No scene to load: the build list is empty and --scene was not given");
            return 2;
        }
        engine->scenes().LoadSceneNow(scene);
    } catch (const rt::ContentError& e) {
        rt::log::Error("{}", e.what());
        return 2;
    } catch (const std::runtime_error& e) {  // the renderer cannot start on this GPU
        rt::log::Error("{}", e.what());
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    const auto frameBudget = std::chrono::duration<double>(1.0 / 60.0);
    while (!engine->IsQuitting()) {
        const auto frameStart = Clock::now();
        engine->Frame();
        if (opt.frames > 0 && engine->time().frameCount >= opt.frames) break;
        if (opt.maxSeconds > 0 && engine->time().time >= opt.maxSeconds) break;
        // Without a fixed frame time a headless run keeps to real time; the window
        // paces windowed runs itself. With a fixed frame time a run goes as fast as
        // it can, except while a request or an ad load is in flight: then frames
        // keep to real time too, so replies arrive after as much game time as they take.
        if (!cfg.fixedFrameTime && !window) std::this_thread::sleep_until(frameStart + frameBudget);
        else if (cfg.fixedFrameTime && (rt::Http::InFlight() > 0 || (adsSystem && adsSystem->network().InFlight() > 0)))
            std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(*cfg.fixedFrameTime));
    }
    const bool shotFailed = window && !opt.screenshot.empty() && window->screenshotFailed();
    engine.reset();
    rt::log::CloseFile();
    return shotFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Dead Axle: armoured vehicles against waves of zombies"};
    Options opt;
    app.add_flag("--headless", opt.headless, "Run without window, sound or GPU");
    app.add_flag("--autopilot", opt.autopilot, "Let the built-in driver play");
    app.add_option("--ads-config", opt.adsConfig, "Settings of the local test ad network (JSON)")
        ->check(CLI::ExistingFile);
    app.add_option("--script", opt.script, "Play the timed inputs of this JSON file")->check(CLI::ExistingFile);
    app.add_option("--record", opt.record, "Write what the player does to this file, as a script");
    app.add_flag("--overlay", opt.overlay, "Start with the developer overlay shown (F1 toggles it)");
    app.add_flag("--touch-controls", opt.touchControls, "Always show the on-screen driving controls (else after a touch)");
    auto* fullscreen = app.add_flag("--fullscreen", opt.fullscreen, "Open the window fullscreen (Alt+Enter toggles)");
    bool windowed = false;
    app.add_flag("--windowed", windowed, "Open a window (the default)")->excludes(fullscreen);
    auto* screenshot = app.add_option("--screenshot", opt.screenshot,
                                      "Render --frames frames (default 1), save the last as this PNG and exit");
    app.add_option("--scene", opt.scene, "Scene of the build list to start in (default: build index 0)");
    app.add_option("--frames", opt.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--max-seconds", opt.maxSeconds, "Stop after this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--fixed-dt", opt.fixedDt, "Fixed frame time in seconds (reproducible runs)")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", opt.seed, "Seed of the random generator")->each([&](const std::string&) { opt.seedSet = true; });
    app.add_option("--data-dir", opt.dataDir, "The player's data folder (store, log)");
    app.add_option("--log", opt.logFile, "Write the log to this file");
    app.add_option("--assets", opt.assetsDir, "The assets folder")->check(CLI::ExistingDirectory);
    screenshot->excludes(app.get_option("--headless"));
    app.add_option("--orientation", opt.orientation, "Screen orientation instead of the window's shape")
        ->check(CLI::IsMember({"portrait", "portrait-upside-down", "landscape-left", "landscape-right",
                               "auto-rotation", "unknown"}));
    const CLI::Validator httpAddress(
        [](const std::string& url) -> std::string {
            return url.starts_with("http://") || url.starts_with("https://") ? "" : "expected an http:// or https:// address";
        },
        "URL");
    app.add_option("--settings-url", opt.remote.settings, "Address of the remote settings document")->check(httpAddress);
    app.add_option("--local-promo-url", opt.remote.localPromo, "Address of the fixed promotion document")
        ->check(httpAddress);
    app.add_option("--random-promo-url", opt.remote.randomPromo, "Address of the random promotion document")
        ->check(httpAddress);
    // Everything after "prefs" is its own (values such as -5 included).
    CLI::App* prefs = app.add_subcommand(
        "prefs", "Read and edit the store: list | get KEY | set KEY int|float|string VALUE | delete KEY | delete-all");
    prefs->prefix_command();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (*prefs) {
        rt::Application::SetDataPath(opt.dataDir.empty() ? rt::DefaultDataFolder() : std::filesystem::path(opt.dataDir));
        return rt::RunPrefsCommand(prefs->remaining(), std::cout, std::cerr);
    }
    return RunGame(opt);
}
