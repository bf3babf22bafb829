// Every scene of the game loaded and unloaded 50 times in one engine: what a
// scene makes (objects, components, physics bodies, sound sources, subscriptions
// to the game's events) goes with it, so nothing piles up over a long session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

struct Census {
    size_t objects = 0, components = 0, bodies = 0, sources = 0, subscriptions = 0;
    auto operator<=>(const Census&) const = default;
};

void PrintTo(const Census& c, std::ostream* os) {
    *os << "{objects " << c.objects << ", components " << c.components << ", bodies " << c.bodies << ", sources "
        << c.sources << ", subscriptions " << c.subscriptions << "}";
}

class SceneSoak : public GameTest {
protected:
    Census Take() {
        Census c;
        for (rt::GameObject* o : engine->Objects()) {
            ++c.objects;
            c.components += o->components().size();
        }
        c.bodies = size_t(engine->RequireSystem<rt::PhysicsSystem>().world().BodyCount());
        c.sources = engine->RequireSystem<rt::AudioSystem>().sourceCount();
        c.subscriptions = QX_GamePlayManager::OnPlayerSpawned.Count() + QX_GamePlayManager::OnCountDownStarted.Count() +
                          QX_GamePlayManager::OnGameStarted.Count() + QX_GamePlayManager::OnGameFinished.Count() +
                          QX_GamePlayManager::OnGamePaused.Count() + QX_WaveManager::OnEnemySpawned.Count() +
                          QX_WaveManager::OnEnemyKilled.Count() + engine->scenes().activeSceneChanged.Count();
        return c;
    }
    // A scene and its first frames (the start steps run), then an empty one.
    void LoadAndUnload(const std::string& scene) {
        LoadScene(scene);
        Run(0.04);
        engine->scenes().LoadSceneFromJson("Empty", rt::Json::object(), "empty.json");
        Run(0.02);
    }
};

TEST_F(SceneSoak, EverySceneFiftyTimesLeavesNothingBehind) {
    std::vector<std::string> scenes;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(DEADAXLE_ASSETS_DIR) / "scenes"))
        scenes.push_back(f.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    ASSERT_GE(scenes.size(), 20u);
    // A first round loads the templates and data assets, and what lives across
    // scenes (the remote settings manager, the soundtrack) starts, with its timed
    // starts (the ad controller at 7 s) behind it.
    for (const std::string& s : scenes) LoadAndUnload(s);
    Run(8);
    const Census start = Take();
    for (int round = 0; round < 50; ++round) {
        for (const std::string& s : scenes) LoadAndUnload(s);
        ASSERT_EQ(Take(), start) << "after round " << round + 1;
    }
    EXPECT_EQ(log.Count("could not be loaded"), 0u);
}

}  // namespace
}  // namespace game::test
