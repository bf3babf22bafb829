// A steady wave frame allocates nothing on the heap: 300 zombies chase the player's
// vehicle and crowd round it, bumping each other and the car, with nothing
// spawning or dying; neither does Bullet inside its step (its heap serves freed
// blocks again, and takes nothing new from the system). The counting operator new
// (HeapCount) makes this an executable of its own; on failure it names the call
// stacks the allocations came from.
#include <gtest/gtest.h>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Scene.h"
#include "tests/game/GameTest.h"
#include "tests/support/HeapCount.h"

namespace {

constexpr int kZombies = 300;
constexpr int kFrames = 300;
constexpr double kDt = 0.02;

// A seeded run: the same horde in the same places every time.
EngineOptions SeededOptions() {
    EngineOptions o = game::test::TestOptions({});
    o.seed = 35;
    return o;
}

class SteadyWave : public game::test::GameTest {
protected:
    SteadyWave() : GameTest(SeededOptions()) {}

    void SetUp() override {
        // Data only: the walkers' reach is nil, so none strikes, groans or throws,
        // and the vehicle stands without input, too slow to hurt anyone it touches.
        rt::GameObject& walker = engine->templates().Get("Zombie_Walker");
        walker.GetComponent<QX_Enemy>()->attackDistance = 0;
        QX_WaveUnit unit;
        unit.enemy = &walker;
        unit.name = "Walker";
        unit.amount = kZombies;
        QX_Waves::Instance()->wave.at(0).waveUnit = {unit};
        LoadScene("Level_Wave01");
        Run(0.04);
        QX_GamePlayManager* session = QX_GamePlayManager::Instance(*engine);
        session->countDown = 0;
        session->StartGame();
        // The horde's bodies are made here: Bullet's heap takes blocks for them, so
        // the count of those is live.
        heapcount::Start();
        ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies == kZombies; }, 5, kDt));
        engine->Frame(kDt);  // their bodies join the world
        heapcount::Stop();
        spawnBulletBlocks = heapcount::BulletCount();
        vehicle = session->playerVehicle.Get();
        ASSERT_NE(vehicle, nullptr);
        // Until the horde has reached the car and the crowd round it has settled,
        // so that every list the frame keeps has grown to what it needs.
        Run(60, kDt);
    }

    // How far the zombies stand from the vehicle, on average.
    float MeanDistance() const {
        const std::vector<QX_Enemy*> living = QX_Enemy::Living(*engine);
        float sum = 0;
        for (const QX_Enemy* z : living)
            sum += rt::math::Distance(z->transform().position(), vehicle->transform().position());
        return living.empty() ? 0 : sum / float(living.size());
    }

    QX_PlayerManager* vehicle = nullptr;
    int64_t spawnBulletBlocks = 0;
};

TEST_F(SteadyWave, AFrameWithNothingSpawningOrDyingAllocatesNothing) {
    const size_t objects = engine->Objects().size();
    const auto destroyed = rt::Engine::ObjectsDestroyed();
    heapcount::Start();
    for (int i = 0; i < kFrames; ++i) engine->Frame(kDt);
    heapcount::Stop();
    const int64_t allocations = heapcount::Count();
    const int64_t bulletBlocks = heapcount::BulletCount();
    ASSERT_GT(spawnBulletBlocks, 0) << "the blocks Bullet's heap takes are counted";
    // Still the frame meant: the whole horde alive, near the car, nothing made or gone.
    EXPECT_EQ(QX_WaveManager::Instance(*engine)->killedEnemies, 0);
    EXPECT_EQ(int(QX_Enemy::Living(*engine).size()), kZombies);
    EXPECT_EQ(engine->Objects().size(), objects);
    EXPECT_EQ(rt::Engine::ObjectsDestroyed(), destroyed);
    EXPECT_LT(MeanDistance(), 10);
    EXPECT_EQ(allocations, 0) << "over " << kFrames << " steady frames; where they come from:\n"
                              << heapcount::Report();
    EXPECT_EQ(bulletBlocks, 0) << "blocks Bullet's heap took from the system over " << kFrames
                               << " steady frames; where they come from:\n"
                               << heapcount::Report();
}

}  // namespace
