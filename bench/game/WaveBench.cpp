// A frame of wave play with N zombies (the autopilot driving, every game component
// live: zombies walking, turning and attacking, bars, labels, the interface) beside
// a bare Bullet world holding the same bodies, stepped in the same iteration.
// Reports both times and their ratio. The arena is played with its scattered props
// and breakable structures (world:1) and stripped of them (world:0), so the two
// runs side by side give their cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

#include "bench/PairedRun.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_Waves.h"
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
    WaveRun(int zombies, bool world, const char* scene) {
        rt::Random::Seed(1);  // the same props and zombies with and without the world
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

}  // namespace

BENCHMARK_MAIN();
