/*
 * Plays waves made up by each test in the real arena scene and checks what the wave manager
 * spawns, tallies and pays out. The wave data is swapped first, then the scene loads and the game
 * starts without a countdown, so the zombies are already there when a test begins its checks.
 * Kills are dealt directly through damage, with no driving involved.
 */
#include <gtest/gtest.h>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class Waves : public GameTest {
protected:
    // Loads wave 1's scene with its first wave replaced by `units`, and starts it.
    QX_WaveManager& Play(std::vector<QX_WaveUnit> units, bool withAreas = true) {
        QX_Waves::Instance()->wave.at(0).waveUnit = std::move(units);
        LoadScene("Level_Wave01");
        Run(0.04);
        QX_WaveManager* w = QX_WaveManager::Instance(*engine);
        // Cleared between loading and starting, since the areas come with the scene and spawning
        // follows the start.
        if (!withAreas) w->spawnableAreas.clear();
        QX_GamePlayManager::Instance(*engine)->countDown = 0;
        QX_GamePlayManager::Instance(*engine)->StartGame();
        Run(0.04);
        return *w;
    }
    QX_WaveUnit Unit(const char* templ, const char* name, int amount) {
        QX_WaveUnit u;
        u.enemy = &engine->templates().Get(templ);
        u.name = name;
        u.amount = amount;
        return u;
    }
    std::vector<QX_Enemy*> Zombies() { return engine->FindObjectsOfType<QX_Enemy>(); }
};

// Units of the same name share one row, so the walkers' 2 and 1 make 3. The two runners count
// towards the total of 5 but not in the "Sprinter" row, as that is their unit's name and not their
// own. A unit of amount 0 still gets its row.
TEST_F(Waves, TheTallyCountsZombiesByTheirOwnNames) {
    QX_WaveManager& w = Play({Unit("Zombie_Walker", "Walker", 2), Unit("Zombie_Walker", "Walker", 1),
                              Unit("Zombie_Runner", "Sprinter", 2), Unit("Zombie_Brute", "Ghost", 0)});
    EXPECT_EQ(w.totalEnemies, 5);
    ASSERT_EQ(w.data.size(), 3u);
    const std::pair<std::string, int> expected[] = {{"Walker", 3}, {"Sprinter", 0}, {"Ghost", 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w.data[i].enemyName, expected[i].first);
        EXPECT_EQ(w.data[i].enemyAmount, expected[i].second);
    }
    for (QX_Enemy* z : Zombies()) {
        EXPECT_NEAR(z->transform().position().y, 0, 0.3) << "spawned at height 0";
        EXPECT_NEAR(glm::dot(z->transform().forward(), rt::Vec3(0, 0, -1)), 1, 1e-3) << "facing the same way";
    }
    for (auto& area : w.spawnableAreas) EXPECT_FALSE(area->gameObject().activeSelf());
}

TEST_F(Waves, EveryKillPaysAndTheLastOneWinsTheWave) {
    QX_WaveManager& w = Play({Unit("Zombie_Walker", "Walker", 2), Unit("Zombie_Runner", "Runner", 1)});
    int killedEvents = 0;
    auto sub = QX_WaveManager::OnEnemyKilled.Subscribe([&](QX_Enemy*) { ++killedEvents; });
    std::vector<QX_Enemy*> zombies = Zombies();
    ASSERT_EQ(zombies.size(), 3u);
    int points = 0;
    for (QX_Enemy* z : zombies) {
        // Points are read before the blow, and the success message must still be absent then, so
        // only the last kill can bring it.
        points += z->points;
        EXPECT_FALSE(log.Contains("Finished Game With Success"));
        z->Damage(10000);
    }
    EXPECT_EQ(w.killedEnemies, 3);
    EXPECT_EQ(w.score, points);
    EXPECT_EQ(killedEvents, 3);
    EXPECT_TRUE(log.Contains("Finished Game With Success"));
    // The event is the class's own and not the engine's, and the handler refers to a local of this
    // test, so it must not stay subscribed.
    QX_WaveManager::OnEnemyKilled.Unsubscribe(sub);
    // Just past the 5 s, in 255 frames of 0.02. The pointers gathered above are stale afterwards,
    // hence the fresh search.
    Run(5.1);
    EXPECT_TRUE(Zombies().empty()) << "the dead are removed after 5 s";
}

TEST_F(Waves, AWaveWithoutSpawnAreasSpawnsAtTheManager) {
    QX_WaveManager& w = Play({Unit("Zombie_Walker", "Walker", 2)}, false);
    EXPECT_TRUE(log.Contains("has enemies but the scene has no spawn area"));
    EXPECT_EQ(w.totalEnemies, 2);
    // Multiplying by (1, 0, 1) drops the height, so only the distance along the ground counts.
    for (QX_Enemy* z : Zombies())
        EXPECT_LT(glm::distance(z->transform().position() * rt::Vec3(1, 0, 1), w.transform().position() * rt::Vec3(1, 0, 1)), 1.0f);
}

TEST(WaveNames, RemoveDuplicatesKeepsFirstAppearances) {
    EXPECT_EQ(QX_WaveManager::RemoveDuplicates({"a", "b", "a", "c", "b"}), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(QX_WaveManager::RemoveDuplicates({}).empty());
}

}  // namespace
}  // namespace game::test
