/*
 * Sets up what the game's tests run on: a data folder, engine options that keep the network out,
 * and a fixture that builds an engine from them and steps it by hand. Time moves only as tests
 * call for frames, so waiting for something means running frames until it has happened. The
 * fixture deletes its data folder at the end, even one that the caller named in the options.
 */
#include "tests/game/GameTest.h"

#include <random>

#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/support/ChildProcess.h"

namespace game::test {

std::filesystem::path MakeDataFolder() {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("deadaxle-game-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

EngineOptions TestOptions(const std::filesystem::path& dataDir) {
    EngineOptions o;
    o.dataDir = dataDir;
    o.audio = rt::AudioOutput::None;
    // Never the development backend's addresses: one running for ./play on this
    // machine would answer, for instance with a country that asks for consent and
    // holds the game still. Nothing listens on these.
    const std::string unreachable = test_support::kUnreachable;
    o.services.geoUrl = unreachable + "/geolocation";
    o.services.remote = {.settings = unreachable + "/settings.json",
                         .localPromo = unreachable + "/promo/local.json",
                         .randomPromo = unreachable + "/promo/random.json"};
    return o;
}

EngineOptions WindowedTestOptions(int width, int height) {
    EngineOptions o = TestOptions({});
    o.headless = false;
    o.window.width = width;
    o.window.height = height;
    o.window.vsync = false;
    o.window.pacing = false;
    return o;
}

GameTest::GameTest() : GameTest(TestOptions({})) {}

GameTest::GameTest(EngineOptions options)
    : dataDir(options.dataDir.empty() ? MakeDataFolder() : options.dataDir) {
    // Written back because the folder may just have been made, and the engine must use the one the
    // destructor removes.
    options.dataDir = dataDir;
    engine = BuildEngine(options);
    engine->time().SetScale(1);
}

GameTest::~GameTest() {
    engine.reset();  // its store with it
    std::error_code ec;
    // With an error code a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(dataDir, ec);
}

// The half rounds to the nearest whole frame, so that 0.04 / 0.02 gives 2 even if the division
// lands just below it. Less than half a frame runs nothing.
void GameTest::Run(double seconds, double dt) {
    for (int i = 0, n = int(seconds / dt + 0.5); i < n; ++i) engine->Frame(dt);
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last.
bool GameTest::RunUntil(const std::function<bool()>& done, double limit, double dt) {
    for (double t = 0; t < limit; t += dt) {
        if (done()) return true;
        engine->Frame(dt);
    }
    return done();
}

void GameTest::LoadScene(const std::string& name) { engine->scenes().LoadSceneNow(name); }

void ArenaTest::SetUp() {
    LoadScene("Level_Wave01");
    Run(0.04);
    vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
    ASSERT_NE(vehicle, nullptr);
}

}  // namespace game::test
