// The sound of a wave as the player hears it, measured on the game's own output:
// wave 12 from its scene with the autopilot driving (seed 1, 0.02 s a frame), the
// loopback output kept frame by frame. The run is played once for each group of the
// mix with only that group heard; sound feeds nothing in the simulation, so every run
// is the same wave (checked) and each group's level is its own. The whole mix is the
// sum of the runs. The test prints the levels (ctest -R app_mix -V) and checks the
// balance a player of a car-combat game expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/Assembly.h"
#include "app/StateTrace.h"
#include "game/session/QX_API.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/GameTest.h"

namespace {

constexpr int kRate = rt::audio::Device::kLoopbackRate;
constexpr double kSeconds = 40;  // the entrance, the countdown and half a minute of play
constexpr int kBlock = kRate / 10;  // levels are taken over tenths of a second

struct Levels {
    double rms = -120;     // dBFS over the whole run
    double active = -120;  // dBFS over the tenths in which the group sounds
    double loud = -120;    // dBFS of the loud moments: the 90th percentile of the tenths heard
    double peak = -120;    // dBFS of the loudest sample
    double heardShare = 0;  // of the tenths measured
};

double Db(double linear) { return linear > 1e-6 ? 20 * std::log10(linear) : -120; }

// The levels of the output from frame `from` on.
Levels Measure(const std::vector<float>& stereo, size_t from = 0) {
    Levels l;
    double all = 0, activeSum = 0, peak = 0;
    size_t activeBlocks = 0, blocks = 0;
    std::vector<double> heard;
    for (size_t start = 2 * from; start + 2 * kBlock <= stereo.size(); start += 2 * kBlock, ++blocks) {
        double sum = 0;
        for (size_t i = start; i < start + 2 * kBlock; ++i) {
            sum += double(stereo[i]) * stereo[i];
            peak = std::max(peak, double(std::abs(stereo[i])));
        }
        all += sum;
        // Heard: above -50 dBFS over the tenth.
        if (const double rms = std::sqrt(sum / (2 * kBlock)); rms > 0.00316) {
            activeSum += sum;
            ++activeBlocks;
            heard.push_back(rms);
        }
    }
    if (blocks == 0) return l;
    l.rms = Db(std::sqrt(all / double(blocks * 2 * kBlock)));
    if (activeBlocks) l.active = Db(std::sqrt(activeSum / double(activeBlocks * 2 * kBlock)));
    if (!heard.empty()) {
        std::sort(heard.begin(), heard.end());
        l.loud = Db(heard[std::min(heard.size() - 1, heard.size() * 9 / 10)]);
    }
    l.peak = Db(peak);
    l.heardShare = double(activeBlocks) / double(blocks);
    return l;
}

struct WaveRun {
    std::vector<float> out;  // interleaved stereo
    size_t playFrom = 0;     // the output frame at which the player got the car
    uint64_t hash = 0;       // the world's state at the end
};

// One run of the wave with only `group` heard (empty: every group).
WaveRun RenderWave(const std::string& group) {
    EngineOptions o = game::test::TestOptions(game::test::MakeDataFolder());
    o.audio = rt::AudioOutput::Loopback;
    o.seed = 1;
    o.fixedFrameTime = 0.02;
    o.autopilot = true;
    auto engine = BuildEngine(o);
    auto& audio = engine->RequireSystem<rt::AudioSystem>();
    EXPECT_EQ(audio.output(), rt::AudioOutput::Loopback);
    audio.mix().Solo(group);
    WaveRun run;
    run.out.reserve(size_t(kSeconds * kRate * 2) + 4096);
    audio.device().SetOutputTap([&](const std::vector<float>& s) { run.out.insert(run.out.end(), s.begin(), s.end()); });
    // Wave 12 as a player who has got there drives it: the free vehicle with its
    // spikes and saw blades.
    QX_API::UnlockWave(11);
    QX_API::SetWave(11);
    rt::Prefs::SetInt(*engine, "Vehicle_Scout_Spikes", 1);
    rt::Prefs::SetInt(*engine, "Vehicle_Scout_SawBlades", 1);
    engine->scenes().LoadSceneNow("Level_Wave12");
    for (int frame = 0; frame < int(kSeconds * 50); ++frame) {
        engine->Frame();
        const rt::VehicleController* car = rt::VehicleController::activePlayerVehicle();
        if (!run.playFrom && car && car->canControl()) run.playFrom = run.out.size() / 2;
    }
    run.hash = WorldStateHash(*engine);
    audio.device().SetOutputTap(nullptr);
    return run;
}

TEST(Mix, AWavesMusicEngineHitsAndInterfaceAreBalanced) {
    const std::vector<std::string> groups = {"music", "engine", "hits", "ui", "effects"};
    std::map<std::string, Levels> levels;
    std::vector<float> whole;
    uint64_t firstHash = 0;
    size_t playFrom = 0;
    double engineInPlay = 0;
    for (const std::string& g : groups) {
        const WaveRun run = RenderWave(g);
        if (g == groups.front()) {
            firstHash = run.hash;
            playFrom = run.playFrom;
        }
        EXPECT_EQ(run.hash, firstHash) << "the run with " << g << " alone played another wave";
        EXPECT_EQ(run.playFrom, playFrom) << "the run with " << g << " alone played another wave";
        levels[g] = Measure(run.out);
        if (g == "engine") engineInPlay = Measure(run.out, run.playFrom).heardShare;
        whole.resize(std::max(whole.size(), run.out.size()), 0.0f);
        for (size_t i = 0; i < run.out.size(); ++i) whole[i] += run.out[i];
    }
    ASSERT_GT(playFrom, 0u) << "the autopilot never got the car";
    levels["(whole mix)"] = Measure(whole);
    std::printf("wave 12, %.0f s (play from %.1f s); dBFS, stereo\n", kSeconds, double(playFrom) / kRate);
    std::printf("%-12s %8s %8s %8s %8s %7s\n", "group", "rms", "active", "loud", "peak", "heard");
    for (const auto& [name, l] : levels)
        std::printf("%-12s %8.1f %8.1f %8.1f %8.1f %6.0f%%\n", name.c_str(), l.rms, l.active, l.loud, l.peak,
                    100 * l.heardShare);

    const Levels& music = levels["music"];
    const Levels& engineSound = levels["engine"];
    const Levels& hits = levels["hits"];
    const Levels& ui = levels["ui"];
    for (const char* g : {"music", "engine", "hits", "ui"}) EXPECT_GT(levels[g].active, -40) << g << " is not heard";
    // The music sits under the effects, the engine is clearly heard over it, hits
    // stand out when they come, the interface is as present as the engine, and
    // together nothing clips.
    // Loud moments compare a steady sound with sounds that come and go.
    EXPECT_LE(music.loud, engineSound.loud - 2) << "the engine is lost under the music";
    EXPECT_LE(music.loud, hits.loud - 2) << "hits are lost under the music";
    EXPECT_GE(hits.peak, engineSound.peak) << "hits do not stand out of the engine";
    EXPECT_LE(std::abs(ui.loud - engineSound.loud), 6) << "the interface is out of balance with the engine";
    EXPECT_LE(std::abs(hits.loud - engineSound.loud), 6) << "hits are out of balance with the engine";
    EXPECT_GE(engineInPlay, 0.95) << "the engine is not heard through the play";
    EXPECT_LT(levels["(whole mix)"].peak, -0.5) << "the mix clips";
}

}  // namespace
