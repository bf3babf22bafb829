#include "app/Assembly.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/FrameTimes.h"
#include "app/StateTrace.h"
#include "app/WaveRunReport.h"
#include "game/Install.h"
#include "game/session/QX_API.h"
#include "game/session/QX_Waves.h"
#include "menu/Install.h"
#include "platform/ads/AdsSystem.h"
#include "platform/localise/LocalisedText.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/ButtonShortcut.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/input/InputWindowGlue.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/render/AnimationSystem.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/ui/DevOverlay.h"
#include "platform/runtime/ui/UiSystem.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Every class of the runtime that scene and template files may name.
void RegisterRuntimeTypes() {
    rt::RegisterCoreTypes();
    rt::RegisterPhysicsTypes();
    rt::RegisterVehicleTypes();
    rt::RegisterUiTypes();
    rt::RegisterInputTypes();
    rt::RegisterAudioTypes();
    rt::RegisterRenderTypes();
    rt::RegisterLocalisationTypes();
}

// A window, or none: a windowed run on a machine without a display runs headless,
// except a screenshot run, which exists to draw.
rt::Window* AddWindow(rt::Engine& engine, const EngineOptions& o) {
    if (o.headless) return nullptr;
    rt::WindowOptions wo = o.window;
    if (!o.orientation.empty()) wo.trackOrientation = false;
    try {
        return engine.AddSystem(std::make_unique<rt::Window>(engine, wo));
    } catch (const std::exception& e) {
        if (!o.screenshot.empty()) throw std::runtime_error(e.what());
        rt::log::Error("{}", e.what());
        rt::log::Warning("Running headless: no window");
        engine.application().headless = true;
        return nullptr;
    }
}

// The wave a run plays: the one `wave` (1-based) names, else the one whose scene
// `scene` is; -1 when neither names a wave. ContentError when they disagree or the
// wave does not exist.
int WaveOfRun(const std::string& scene, int wave) {
    const auto& waves = QX_Waves::Instance()->wave;
    if (wave > 0) {
        if (size_t(wave) > waves.size())
            throw rt::ContentError(fmt::format("--wave {}: there are {} waves", wave, waves.size()));
        const std::string& own = waves[size_t(wave - 1)].sceneName;
        bool sceneOfAnotherWave = false;
        for (const auto& w : waves) sceneOfAnotherWave = sceneOfAnotherWave || (w.sceneName == scene && scene != own);
        if (sceneOfAnotherWave) throw rt::ContentError(fmt::format("--wave {} is played in {}, not {}", wave, own, scene));
        return wave - 1;
    }
    for (size_t i = 0; i < waves.size(); ++i)
        if (waves[i].sceneName == scene) return int(i);
    return -1;
}

// Selects the wave for the session to play, unlocking it in the store when the
// player has not reached it yet.
void SelectWave(int index) {
    const bool locked = QX_API::GetNextWave() < index;
    if (locked) QX_API::UnlockWave(index);
    QX_API::SetWave(index);
    rt::log::Info("Selected wave {} ({}){}", index + 1, QX_Waves::Instance()->wave[size_t(index)].sceneName,
                  locked ? ", unlocked for this run" : "");
}

}  // namespace

std::unique_ptr<rt::Engine> BuildEngine(const EngineOptions& o) {
    const std::filesystem::path dataDir = o.dataDir.empty() ? rt::DefaultDataFolder() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    rt::jobs::SetWorkers(o.workers.value_or(rt::jobs::kMaxWorkers));
    RegisterRuntimeTypes();

    rt::EngineConfig cfg;
    cfg.assetsDir = o.assetsDir.empty() ? rt::DefaultAssetsFolder(DEADAXLE_INSTALLED_ASSETS, DEADAXLE_ASSETS_DIR) : o.assetsDir;
    rt::log::Debug("Assets: {}", cfg.assetsDir.string());
    cfg.fixedFrameTime = o.fixedFrameTime;
    cfg.application.version = DEADAXLE_VERSION;
    cfg.application.dataPath = dataDir;
    cfg.application.headless = o.headless;
    if (!o.orientation.empty()) rt::FixOrientation(cfg.application, rt::ParseOrientation(o.orientation));
    cfg.seed = o.seed;
    auto engine = std::make_unique<rt::Engine>(cfg);
    if (o.quality) rt::Quality::SetLevel(*engine, *o.quality);
    game::Install(*engine);
    menu::Install(*engine);
    if (o.campaign) menu::InstallCampaign(*engine);
    services::Install(*engine, o.services);

    rt::Window* window = AddWindow(*engine, o);
    engine->AddSystem(std::make_unique<rt::AnimationSystem>(*engine));
    engine->AddSystem(std::make_unique<rt::RenderSystem>(*engine, window));
    if (window && !o.screenshot.empty()) window->ScreenshotAfterFrames(o.screenshot, std::max(1, o.screenshotFrames));
    engine->AddSystem(std::make_unique<rt::HttpSystem>(o.offline));
    // Headless runs mix sound on the frame clock and discard it; a machine without
    // sound hardware runs on silently.
    engine->AddSystem(std::make_unique<rt::AudioSystem>(
        *engine, o.audio.value_or(o.headless ? rt::AudioOutput::Loopback : rt::AudioOutput::Device)));
    engine->AddSystem(std::make_unique<rt::UiSystem>(*engine))->ForceTouchControls(o.touchControls);
    engine->AddSystem(std::make_unique<rt::DevOverlay>(*engine))->SetVisible(o.overlay);
    // The advertising SDK's test network draws with the game's seed.
    const std::filesystem::path adsConfig =
        o.adsConfig.empty() ? cfg.assetsDir / ads::kTestNetworkConfigPath : o.adsConfig;
    ads::TestNetworkConfig network = ads::TestNetworkConfig::Load(adsConfig);
    // Offline, the network answers every request with no fill: no advertisement
    // comes between the game and its player, however long the answers take.
    if (o.offline)
        for (ads::TestFormatConfig* f : {&network.banner, &network.interstitial, &network.rewarded,
                                         &network.rewardedInterstitial, &network.appOpen})
            f->fillRate = 0;
    engine->AddSystem(std::make_unique<ads::AdsSystem>(*engine, std::move(network), o.seed.value_or(0)));
    engine->AddSystem(std::make_unique<rt::PhysicsSystem>(*engine));
    rt::InputSystem& input = *engine->AddSystem(rt::InputSystem::FromAssets(*engine));
    rt::AttachInputToWindow(input);
    if (!o.script.empty())
        engine->AddSystem(std::make_unique<rt::ScriptPlayer>(*engine, rt::ScriptPlayer::Load(o.script, input)));
    if (!o.record.empty()) engine->AddSystem(std::make_unique<rt::InputRecorder>(*engine, o.record));
    if (o.autopilot) engine->AddSystem(std::make_unique<rt::Autopilot>(*engine));
    if (o.waveReport) engine->AddSystem(std::make_unique<WaveRunReport>(*engine));
    if (!o.traceHash.empty() || !o.verifyTrace.empty())
        engine->AddSystem(std::make_unique<StateTrace>(*engine, o.traceHash, o.verifyTrace));
    return engine;
}

namespace {

// The frames of one run, until the game quits or a limit is reached: one frame a
// Step, so that a browser can call them one by one.
class FrameLoop {
public:
    FrameLoop(RunOptions options, std::unique_ptr<rt::Engine> built)
        : opt(std::move(options)), engine(std::move(built)), window(engine->GetSystem<rt::Window>()),
          ads(&engine->RequireSystem<ads::AdsSystem>()), fixedDt(engine->config().fixedFrameTime) {
        if (opt.frameTimes) frameTimes.emplace(*engine);
    }

    // Runs one frame; false when the run is over.
    bool Step() {
        if (engine->IsQuitting()) return false;
        using Clock = std::chrono::steady_clock;
        const auto frameBudget = std::chrono::duration<double>(1.0 / 60.0);
        const auto frameStart = Clock::now();
        engine->Frame();
        if (frameTimes) frameTimes->Add(std::chrono::duration<double>(Clock::now() - frameStart).count());
        if (opt.frames > 0 && engine->time().frameCount >= opt.frames) return false;
        if (opt.maxSeconds > 0 && engine->time().time >= opt.maxSeconds) return false;
#ifndef __EMSCRIPTEN__
        // Without a fixed frame time a headless run keeps to real time; the window
        // paces windowed runs itself. With a fixed frame time a run goes as fast as
        // it can, except while a request or an ad load is in flight: then frames keep to real
        // time too (up to the 60 Hz frame budget, whatever the fixed frame time),
        // so replies arrive after about as much game time as they take and a long
        // frame time never stalls the loop. (In the browser, the page paces.)
        if (!fixedDt && !window) std::this_thread::sleep_until(frameStart + frameBudget);
        else if (fixedDt && (rt::Http::InFlight() > 0 || ads->network().InFlight() > 0))
            std::this_thread::sleep_until(frameStart + std::min(frameBudget, std::chrono::duration<double>(*fixedDt)));
#else
        (void)frameStart;
        (void)frameBudget;
#endif
        return !engine->IsQuitting();
    }

    // Ends the run: the exit status of the executable.
    int Finish() {
        const bool shotFailed = window && !opt.engine.screenshot.empty() && window->screenshotFailed();
        rt::InputRecorder* recorder = engine->GetSystem<rt::InputRecorder>();
        const bool recordingFailed = recorder && !recorder->Finish();
        StateTrace* trace = engine->GetSystem<StateTrace>();
        const bool traceDiffers = trace && !trace->Finish();
        const bool traceFailed = trace && trace->writeFailedOnce();
        if (frameTimes) rt::log::Info("{}", frameTimes->Summary());
        frameTimes.reset();
        engine.reset();
        rt::log::CloseFile();
        // A recording or a trace that did not reach its file is as good as a path that
        // could not be written at the start.
        if (recordingFailed || traceFailed) return 2;
        return shotFailed || traceDiffers ? 1 : 0;
    }

private:
    const RunOptions opt;
    std::unique_ptr<rt::Engine> engine;
    rt::Window* window;
    ads::AdsSystem* ads;
    std::optional<double> fixedDt;
    std::optional<FrameTimes> frameTimes;
};

}  // namespace

int RunGame(const RunOptions& opt) {
    const std::filesystem::path dataDir = opt.engine.dataDir.empty() ? rt::DefaultDataFolder() : opt.engine.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!opt.logFile.empty()) rt::log::OpenSingleFile(opt.logFile);
    else rt::log::OpenFile(opt.engine.dataDir.empty() ? rt::log::DefaultFolder() : dataDir);

    // A player at a window reads the game, not its diagnostics: from the start the
    // terminal keeps warnings and errors, and says where the rest goes. Headless
    // runs print every line, for the tools and tests that read them.
    // (A page's console is its log: there every line is shown.)
#ifdef __EMSCRIPTEN__
    const bool quietTerminal = false;
#else
    const bool quietTerminal = !opt.engine.headless && !opt.logToTerminal;
#endif
    if (quietTerminal) rt::log::SetConsoleLevel(rt::LogLevel::Warning);
    struct ConsoleAsBefore {
        ~ConsoleAsBefore() { rt::log::SetConsoleLevel(rt::LogLevel::Info); }
    } consoleAsBefore;
    std::unique_ptr<rt::Engine> engine;
    try {
        engine = BuildEngine(opt.engine);
        const auto& build = engine->project().buildList();
        std::string scene = !opt.scene.empty() ? opt.scene : (build.empty() ? std::string() : build.front());
        const int wave = WaveOfRun(opt.scene, opt.wave);
        if (wave >= 0) {
            if (opt.scene.empty()) scene = QX_Waves::Instance()->wave[size_t(wave)].sceneName;
            SelectWave(wave);
            if (opt.zombies > 0) {
                QX_WaveUnit walkers;
                walkers.enemy = &engine->templates().Get("Zombie_Walker");
                walkers.name = "Walker";
                walkers.amount = opt.zombies;
                QX_Waves::Instance()->wave[size_t(wave)].waveUnit = {walkers};
                rt::log::Info("Wave {} has {} walkers for this run", wave + 1, opt.zombies);
            }
        }
        if (scene.empty()) {
            rt::log::Error("No scene to load: the build list is empty and --scene was not given");
            return 2;
        }
        engine->scenes().LoadSceneNow(scene);
    } catch (const rt::ContentError& e) {
        rt::log::Error("{}", e.what());
        return 2;
    } catch (const std::runtime_error& e) {  // no window for a screenshot; the renderer cannot start
        rt::log::Error("{}", e.what());
        return 2;
    }

    rt::Window* window = engine->GetSystem<rt::Window>();
    if (quietTerminal && !window) rt::log::SetConsoleLevel(rt::LogLevel::Info);  // no window after all
    if (quietTerminal && window) {
        const std::filesystem::path file = rt::log::FilePath();
        std::printf("Dead Axle's log: %s (--log-to-terminal shows it here)\n",
                    file.empty() ? "none, the log file could not be opened" : file.string().c_str());
        std::fflush(stdout);
    }
    auto loop = std::make_unique<FrameLoop>(opt, std::move(engine));
#ifdef __EMSCRIPTEN__
    // The page cannot loop inside a call: the browser calls a frame at each of its
    // own (requestAnimationFrame), and this call never returns.
    emscripten_set_main_loop_arg(
        [](void* running) {
            auto* run = static_cast<FrameLoop*>(running);
            if (run->Step()) return;
            emscripten_cancel_main_loop();
            const int status = run->Finish();
            delete run;
            emscripten_force_exit(status);
        },
        loop.release(), 0, true);
    return 0;
#else
    while (loop->Step()) {
    }
    return loop->Finish();
#endif
}
