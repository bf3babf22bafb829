// Engines built the way the game builds them: three in a row in one process, or two
// side by side on two threads, share nothing, and a seeded wave run with a fixed frame time is reproducible to the bit,
// in this process and in a child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include "app/StateTrace.h"
#include "game/enemies/QX_Enemy.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Canvas.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/support/ChildProcess.h"

namespace game::test {
namespace {

using rt::test::TempFolder;

TEST(Engines, ThreeBuiltOneAfterTheOtherShareNoState) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("engine " + std::to_string(run));
        TempFolder data;
        EngineOptions o = TestOptions(data.path());
        if (run == 0) o.orientation = "portrait";  // fixed for the first engine only
        auto engine = BuildEngine(o);
        const rt::ApplicationFacts& app = engine->application();
        EXPECT_EQ(app.dataPath, data.path());
        EXPECT_EQ(app.version, rt::BuildVersion());
        EXPECT_TRUE(app.headless);
        EXPECT_EQ(app.orientationFixed, run == 0);
        EXPECT_EQ(app.orientation, run == 0 ? rt::ScreenOrientation::Portrait : rt::ScreenOrientation::LandscapeLeft);
        rt::Random unseeded;
        EXPECT_EQ(engine->random().NextBits(), unseeded.NextBits()) << "not where the last engine's wave left it";
        EXPECT_TRUE(rt::Camera::allCameras(*engine).empty());
        EXPECT_TRUE(rt::Canvas::Enabled(*engine).empty());
        EXPECT_EQ(rt::AudioListener::active(*engine), nullptr);
        EXPECT_EQ(rt::Quality::level(*engine), 3) << "the default level, not the last engine's";
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "LastRun")) << "a fresh folder, and no store of the last engine";

        engine->scenes().LoadSceneNow("Level_Wave01");
        for (int i = 0; i < 20; ++i) engine->Frame(0.02);
        EXPECT_FALSE(rt::Camera::allCameras(*engine).empty());
        EXPECT_FALSE(rt::Canvas::Enabled(*engine).empty());
        EXPECT_NE(rt::AudioListener::active(*engine), nullptr);
        rt::Quality::SetLevel(*engine, run);
        rt::Prefs::SetInt(*engine, "LastRun", run);
        engine.reset();
        EXPECT_FALSE(rt::Engine::HasCurrent());
    }
}

// Two engines alive at once, each on a thread of its own (built one at a time: type
// registration is the process's), keep their own facts and draw their own numbers.
TEST(Engines, TwoSideBySideOnTwoThreadsShareNoState) {
    std::mutex building;
    std::latch bothBuilt(2);
    struct Seen {
        std::filesystem::path dataPath;
        rt::ScreenOrientation orientation{};
        bool drawsAsAlone = false;
    };
    auto run = [&](uint64_t seed, std::string orientation, Seen& seen) {
        TempFolder data;
        EngineOptions o = TestOptions(data.path());
        o.seed = seed;
        o.orientation = std::move(orientation);
        std::unique_ptr<rt::Engine> engine;
        {
            std::lock_guard lock(building);
            engine = BuildEngine(o);
        }
        bothBuilt.arrive_and_wait();  // both alive, then both draw, long enough to interleave
        rt::Random alone(seed);
        bool same = true;
        for (int i = 0; i < 200000; ++i) same = engine->random().NextBits() == alone.NextBits() && same;
        seen = {engine->application().dataPath == data.path() ? data.path() : std::filesystem::path(),
                engine->application().orientation, same};
        std::lock_guard lock(building);
        engine.reset();
    };
    Seen first, second;
    std::thread a(run, 11, "portrait", std::ref(first));
    std::thread b(run, 12, "landscape-right", std::ref(second));
    a.join();
    b.join();
    EXPECT_FALSE(first.dataPath.empty());
    EXPECT_FALSE(second.dataPath.empty());
    EXPECT_NE(first.dataPath, second.dataPath);
    EXPECT_EQ(first.orientation, rt::ScreenOrientation::Portrait);
    EXPECT_EQ(second.orientation, rt::ScreenOrientation::LandscapeRight);
    EXPECT_TRUE(first.drawsAsAlone) << "the other engine drew from this one's generator";
    EXPECT_TRUE(second.drawsAsAlone);
}

// Wave 1 with the autopilot driving, seed 1, 0.02 s a frame, its store in `data`.
std::unique_ptr<rt::Engine> AutopilotInWaveOne(const std::filesystem::path& data) {
    EngineOptions o = TestOptions(data);
    o.seed = 1;
    o.fixedFrameTime = 0.02;
    o.autopilot = true;
    auto engine = BuildEngine(o);
    engine->scenes().LoadSceneNow("Level_Wave01");
    return engine;
}

// The world's state hash follows each zombie's health, wherever the zombie is in
// the world's list: a trace would otherwise verify a replay whose fights went
// differently.
TEST(StateHash, EachZombiesHealthChangesTheHash) {
    TempFolder data;
    auto engine = AutopilotInWaveOne(data.path());
    for (int frame = 0; frame < 3000 && engine->FindObjectsOfType<QX_Enemy>(true).size() < 3; ++frame) engine->Frame();
    const std::vector<QX_Enemy*> zombies = engine->FindObjectsOfType<QX_Enemy>(true);
    ASSERT_GE(zombies.size(), 3u) << "the wave spawns its zombies";
    const uint64_t before = WorldStateHash(*engine);
    for (size_t i = 0; i < zombies.size(); ++i) {
        const float hp = zombies[i]->hp;
        zombies[i]->hp = hp - 0.5f;
        EXPECT_NE(WorldStateHash(*engine), before) << "zombie " << i + 1 << " of " << zombies.size();
        zombies[i]->hp = hp;
    }
    EXPECT_EQ(WorldStateHash(*engine), before);
}

// Every moving body's velocity and spin, and every zombie's place and facing, are
// in the hash as well: a replay whose bodies move or whose zombies stand
// differently must not verify. Each change is undone before the next.
TEST(StateHash, EachBodysMotionAndEachZombiesPoseChangeTheHash) {
    TempFolder data;
    auto engine = AutopilotInWaveOne(data.path());
    for (int frame = 0; frame < 3000 && engine->FindObjectsOfType<QX_Enemy>(true).size() < 3; ++frame) engine->Frame();
    const uint64_t before = WorldStateHash(*engine);
    struct Change {
        std::string what;
        std::function<void()> apply, undo;
    };
    std::vector<Change> changes;
    const rt::Vec3 nudge(0.25f, 0.125f, -0.25f);
    for (rt::Rigidbody* body : engine->FindObjectsOfType<rt::Rigidbody>()) {
        const std::string name = body->gameObject().Path();
        const rt::Vec3 v = body->velocity(), w = body->angularVelocity();
        body->SetVelocity(v + nudge);
        const bool moves = body->velocity() != v;  // static and kinematic bodies take no velocity
        body->SetVelocity(v);
        if (!moves) continue;
        changes.push_back({name + " velocity", [=] { body->SetVelocity(v + nudge); }, [=] { body->SetVelocity(v); }});
        changes.push_back({name + " spin", [=] { body->SetAngularVelocity(w + nudge); },
                           [=] { body->SetAngularVelocity(w); }});
    }
    ASSERT_FALSE(changes.empty()) << "the vehicle at least moves";
    for (QX_Enemy* z : engine->FindObjectsOfType<QX_Enemy>(true)) {
        rt::Transform& t = z->transform();
        const rt::Vec3 p = t.localPosition();
        const rt::Quat q = t.localRotation();
        const std::string name = z->gameObject().Path();
        changes.push_back({name + " place", [&t, p, nudge] { t.SetLocalPosition(p + nudge); },
                           [&t, p] { t.SetLocalPosition(p); }});
        changes.push_back({name + " facing", [&t, q] { t.SetLocalRotation(rt::math::AngleAxis(90, rt::math::Up) * q); },
                           [&t, q] { t.SetLocalRotation(q); }});
    }
    for (const Change& c : changes) {
        c.apply();
        EXPECT_NE(WorldStateHash(*engine), before) << c.what;
        c.undo();
        ASSERT_EQ(WorldStateHash(*engine), before) << c.what << " undone";
    }
}

// ---------------------------------------------------------------------------
// Determinism
// ---------------------------------------------------------------------------

constexpr int kFrames = 1500;  // 30 s of wave 1
constexpr int kFramesPerSecond = 50;
constexpr const char* kChildOutput = "DEADAXLE_DETERMINISM_OUT";

// Wave 1 played by the autopilot with seed 1 at 0.02 s a frame; one hash per second
// of the world's state.
std::vector<uint64_t> PlayWaveOne() {
    TempFolder data;
    auto engine = AutopilotInWaveOne(data.path());
    std::vector<uint64_t> hashes;
    for (int frame = 1; frame <= kFrames; ++frame) {
        engine->Frame();
        if (frame % kFramesPerSecond) continue;
        hashes.push_back(WorldStateHash(*engine));
    }
    return hashes;
}

// Runs only as the child of the test below, which reads what it writes.
TEST(Determinism, ChildRun) {
    const char* out = std::getenv(kChildOutput);
    if (!out) GTEST_SKIP() << "run by WaveOneIsTheSameInTwoRunsAndInAChildProcess";
    std::ofstream file(out);
    for (uint64_t h : PlayWaveOne()) file << h << "\n";
}

std::vector<uint64_t> PlayWaveOneInAChild(const std::filesystem::path& out) {
    const test_support::ChildRun run =
        test_support::RunChild({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=Determinism.ChildRun"},
                               {.waitingFor = "wave one played in a child process",
                                .limit = std::chrono::seconds(240),
                                .environment = {std::string(kChildOutput) + "=" + out.string()}});
    EXPECT_EQ(run.status, 0) << "the child run failed:\n" << run.out;
    std::vector<uint64_t> hashes;
    std::ifstream in(out);
    for (uint64_t h; in >> h;) hashes.push_back(h);
    return hashes;
}

TEST(Determinism, WaveOneIsTheSameInTwoRunsAndInAChildProcess) {
    const std::vector<uint64_t> first = PlayWaveOne();
    // Stops the test here on a wrong count, since front() and back() need a list that is not
    // empty.
    ASSERT_EQ(first.size(), size_t(kFrames / kFramesPerSecond));
    EXPECT_NE(first.front(), first.back()) << "the hashes follow a game that moves";
    EXPECT_EQ(PlayWaveOne(), first) << "a second run in the same process";
    TempFolder out;
    EXPECT_EQ(PlayWaveOneInAChild(out.path() / "hashes.txt"), first) << "a run in a child process";
}

}  // namespace
}  // namespace game::test
