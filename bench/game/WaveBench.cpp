// A frame of wave play with N zombies (the autopilot driving, every game component
// live: zombies walking, turning and attacking, bars, labels, the interface) beside
// a bare Bullet world holding the same bodies, stepped in the same iteration.
// Reports both times and their ratio. The arena is played with its scattered props
// and breakable structures (world:1) and stripped of them (world:0), so the two
// runs side by side give their cost. A second benchmark plays the same frame with
// every weapon of the vehicle owned and again without weapons, each against the
// bare world, in one run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

#include "bench/PairedRun.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Waves.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/services/PrefsStore.h"
#include "game/world/QX_Fragments.h"
#include "game/world/QX_Prop.h"
#include "game/world/QX_PropsManager.h"
#include "platform/runtime/core/Random.h"
#include "platform/vehicle/Autopilot.h"
#include "tests/game/GameTest.h"

namespace {

// The session fixture without GoogleTest's runner.
class WaveRun : public game::test::GameTest {
public:
    // `world`: the arena keeps its props and structures; `armed`: the player owns
    // every weapon of the selected vehicle (the first).
    WaveRun(int zombies, bool world, const char* scene, bool armed = false) {
        rt::Random::Seed(1);  // the same props and zombies with and without the world
        if (armed) {
            const QX_PlayerManager& vehicle = *QX_PlayerVehicles::Instance()->playerVehicles.at(0).vehicle;
            for (const QX_WeaponData& kind : vehicle.GetComponent<QX_Weapons>()->weapons)
                rt::Prefs::SetInt(vehicle.gameObject().name + "_" + kind.weaponName, 1);
        }
        QX_WaveUnit unit;
        unit.enemy = &engine->templates().Get("Zombie_Walker");
        unit.name = "Walker";
        unit.amount = zombies;
        QX_Waves::Instance()->wave.at(0).waveUnit = {unit};
        LoadScene(scene);
        engine->AddSystem(std::make_unique<rt::Autopilot>(*engine));
        Run(0.04);  // the props are placed
        for (const auto& p : engine->FindObjectOfType<QX_PropsManager>()->spawnedProps) props += p->gameObject().activeSelf();
        pieces = int(engine->FindObjectsOfType<QX_Fragments>().size());
        if (!world) {
            for (const auto& p : engine->FindObjectOfType<QX_PropsManager>()->spawnedProps) rt::Destroy(&p->gameObject());
            for (const char* root : {"Structures", "Fires"})
                if (rt::GameObject* o = Find(root)) rt::Destroy(o);
            Run(0.02);
        }
        QX_GamePlayManager::Instance()->countDown = 0;
        // The autopilot presses the start control, as a player would.
        RunUntil([] { return QX_WaveManager::Instance()->totalEnemies > 0; }, 5);
    }
    void TestBody() override {}
    void Frame() { engine->Frame(0.02); }
    using GameTest::Run;
    int WeaponHits() const {
        const QX_PlayerManager* vehicle = QX_GamePlayManager::Instance()->playerVehicle.Get();
        return vehicle ? vehicle->GetComponent<QX_Weapons>()->hits() : 0;
    }

    int props = 0;   // visible props the arena placed
    int pieces = 0;  // pieces of its structures
};

// Bullet alone: a ground box and N capsules the size of a zombie, each moved a
// step towards the origin every frame, as the zombies are.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(62, 0.5f, 62)};
    btCapsuleShape capsule{0.35f, 1.1f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;

    explicit BareWorld(int n) {
        Add(&groundShape, 0, btVector3(0, -0.5f, 0));
        for (int i = 0; i < n; ++i) Add(&capsule, 70, btVector3(float(i % 40) * 2 - 40, 0.9f, float(i / 40) * 2 + 10));
    }
    void Add(btCollisionShape* shape, float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, inertia)));
        if (mass > 0) bodies.back()->setAngularFactor(0);
        world.addRigidBody(bodies.back().get());
    }
    void Frame() {
        for (size_t i = 1; i < bodies.size(); ++i) {
            btTransform t = bodies[i]->getWorldTransform();
            btVector3 to = -t.getOrigin();
            to.setY(0);
            if (to.length() > 1) t.setOrigin(t.getOrigin() + to.normalized() * (2.2f * 0.02f));
            bodies[i]->setWorldTransform(t);
            bodies[i]->activate();
        }
        world.stepSimulation(0.02f, 0);
    }
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

// The farm is the busiest arena: the most props, and structures like every arena.
void BM_WaveFrame(benchmark::State& state) {
    rt::log::SetConsole(false);
    const int n = int(state.range(0));
    const bool world = state.range(1) != 0;
    WaveRun game(n, world, "Level_Wave01");
    BareWorld bare(n);
    bench::RunPaired(state, [&] { game.Frame(); }, [&] { bare.Frame(); }, "wave_ms", "bare_bullet_ms", 1e3);
    state.counters["zombies_alive"] = QX_WaveManager::Instance()->totalEnemies - QX_WaveManager::Instance()->killedEnemies;
    state.counters["props"] = world ? game.props : 0;
    state.counters["pieces"] = world ? game.pieces : 0;
}
BENCHMARK(BM_WaveFrame)
    ->ArgNames({"zombies", "world"})
    ->Args({100, 1})
    ->Args({300, 1})
    ->Args({300, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150)
    ->UseManualTime();

// The same wave twice, armed and bare-handed, each frame timed beside the bare
// Bullet world: one engine lives at a time, so the two plays follow each other.
void BM_WaveFrameWeapons(benchmark::State& state) {
    rt::log::SetConsole(false);
    const int n = int(state.range(0));
    constexpr int kFrames = 200;
    constexpr double kWarmUpSeconds = 8;
    using Clock = std::chrono::steady_clock;
    struct Play {
        double gameSeconds = 0, bareSeconds = 0;
        int hits = 0;
    };
    auto play = [&](bool armed) {
        Play p;
        WaveRun game(n, true, "Level_Wave01", armed);
        BareWorld bare(n);
        game.Run(kWarmUpSeconds);  // the horde reaches the vehicle and the weapons start work
        const int hitsBefore = game.WeaponHits();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = Clock::now();
            game.Frame();
            const auto t1 = Clock::now();
            bare.Frame();
            p.gameSeconds += std::chrono::duration<double>(t1 - t0).count();
            p.bareSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
        }
        p.hits = game.WeaponHits() - hitsBefore;
        return p;
    };
    Play armed, unarmed;
    for (auto _ : state) {
        armed = play(true);
        unarmed = play(false);
        state.SetIterationTime(armed.gameSeconds / kFrames);
    }
    const double bare = (armed.bareSeconds + unarmed.bareSeconds) / (2 * kFrames);
    state.counters["armed_ms"] = armed.gameSeconds / kFrames * 1e3;
    state.counters["unarmed_ms"] = unarmed.gameSeconds / kFrames * 1e3;
    state.counters["bare_bullet_ms"] = bare * 1e3;
    state.counters["armed_ratio"] = armed.gameSeconds / kFrames / bare;
    state.counters["unarmed_ratio"] = unarmed.gameSeconds / kFrames / bare;
    state.counters["weapons_cost"] = armed.gameSeconds / unarmed.gameSeconds;
    state.counters["weapon_hits"] = armed.hits;
}
BENCHMARK(BM_WaveFrameWeapons)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
