// A frame of wave play with N zombies beside a plain Bullet world that holds copies
// of the game's own bodies (the arena, the vehicle, every zombie with its shapes,
// pose, mass and filters) and moves the zombies as the game does, stepped in the
// same iteration. The game is driven by a fixed input (full throttle in a wide
// circle) so that both sides do the same work whatever the driver decides.
//
// Counters, per frame: wave_ms (the headless game frame, single-threaded: the job
// workers off from the wave's start), bare_bullet_ms (the plain world), ratio,
// the same in this thread's processor time (wave_cpu_ms, bare_cpu_ms, cpu_ratio:
// steadier on a loaded machine), gather_ms (what the renderer gathers for the
// main camera after a frame, from the scene's second gather on; gather_again_ms
// the same at once again, with nothing moved), batches (the gathered draw
// batches), autopilot_ms and autopilot_share (its decision, timed apart and then
// overridden by the fixed input, as a share of wave_cpu_ms); gather and autopilot
// are processor times too. jobs_ms is the wall time of the same frame with the
// job workers on (jobs_workers of them, on a machine of cores processors) and
// jobs_speedup wave_ms over it, from frames that alternate between off and on so
// that both see the same load. A second
// benchmark plays the same wave with every weapon of the vehicle owned and again
// without weapons (the autopilot driving, so that the horde meets the weapons),
// each against the plain world, in one run, the vehicle kept whole in both.
// allocs_per_frame counts the heap allocations (operator new) of frames after the
// timed ones, with counting on only then (it records where each one came from,
// which would weigh on the times), and bullet_allocs_per_frame those Bullet makes
// inside itself; the horde is driven through, so zombies are hit and points
// labels made, which a steady frame (tests/game/SteadyFrameTests.cpp) has not.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <unordered_map>

#include "bench/PairedRun.h"
#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Waves.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/Autopilot.h"
#include "tests/game/GameTest.h"
#include "tests/support/HeapCount.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds of processor time of this thread: on a shared, loaded machine it is far
// steadier than the wall clock, and the frame runs on this thread alone.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr float kDt = 0.02f;

// The session fixture without GoogleTest's runner. The autopilot presses the start
// control, as a player would, and is then only timed.
class WaveRun : public game::test::GameTest {
public:
    // `armed`: the player owns every weapon of the selected vehicle (the first).
    explicit WaveRun(int zombies, bool armed = false) {
        // Single-threaded from the start: the horde's contacts are made in the
        // order (and so in the memory) that one thread gives them.
        rt::jobs::SetWorkers(1);
        if (armed) {
            const QX_PlayerManager& vehicle = *QX_PlayerVehicles::Instance()->playerVehicles.at(0).vehicle;
            for (const QX_WeaponData& kind : vehicle.GetComponent<QX_Weapons>()->weapons)
                rt::Prefs::SetInt(*engine, vehicle.gameObject().name + "_" + kind.weaponName, 1);
        }
        QX_WaveUnit unit;
        unit.enemy = &engine->templates().Get("Zombie_Walker");
        unit.name = "Walker";
        unit.amount = zombies;
        QX_Waves::Instance()->wave.at(0).waveUnit = {unit};
        LoadScene("Level_Wave01");
        autopilot = std::make_unique<rt::Autopilot>(*engine);
        Run(0.04);
        QX_GamePlayManager::Instance(*engine)->countDown = 0;
        for (int i = 0; i < 250 && QX_WaveManager::Instance(*engine)->totalEnemies == 0; ++i) {
            autopilot->PollInput();
            engine->Frame(kDt);
        }
        // Until the car is in hand.
        for (int i = 0; i < 250 && autopilot->mode() == rt::Autopilot::Mode::Starting; ++i) {
            autopilot->PollInput();
            engine->Frame(kDt);
        }
    }
    void TestBody() override {}
    rt::Engine& theEngine() { return *engine; }
    void Frame() {
        rt::Input::SetAxis(*engine, "Vertical", 1);
        rt::Input::SetAxis(*engine, "Horizontal", 0.35f);
        engine->Frame(kDt);
    }
    // A frame with the autopilot deciding the input. The vehicle is kept whole, so
    // that a bare-handed car under a big horde is not wrecked and the wave goes on
    // for the whole measurement, as the armed one's does.
    void DrivenFrame() {
        if (QX_PlayerManager* vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get()) vehicle->hp = 100;
        autopilot->PollInput();
        engine->Frame(kDt);
    }
    int WeaponHits() const {
        const QX_PlayerManager* vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
        return vehicle ? vehicle->GetComponent<QX_Weapons>()->hits() : 0;
    }
    double TimeAutopilot() {
        const double t0 = ThreadSeconds();
        autopilot->PollInput();
        return ThreadSeconds() - t0;
    }
    double TimeGather(size_t& batches) {
        rt::Camera* camera = rt::Camera::main(*engine);
        if (!camera) return 0;
        auto& render = engine->RequireSystem<rt::RenderSystem>();
        const double t0 = ThreadSeconds();
        render.Gather(*camera, rt::Vec2(1280, 720), gathered);
        const double s = ThreadSeconds() - t0;
        batches = gathered.batches.size();
        return s;
    }
    std::unique_ptr<rt::Autopilot> autopilot;
    rt::RenderFrame gathered;
};

// Plain Bullet: copies of the game world's collision objects and their shapes
// (the same sizes, poses and masses), the same layer filters, and each frame the
// zombies walk and turn towards the car as the game moves them, the car copied
// from the game's.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Copies of the game's shapes: the game frees a body's shapes when the body goes
    // (a zombie killed by a weapon), and the bare world steps on after that.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unordered_map<const btCollisionObject*, btCollisionObject*> copyOf;

    struct Walker {
        btRigidBody* body;
        float moveSpeed, rotateSpeed, attackDistance;
    };
    std::vector<Walker> walkers;
    btRigidBody* car = nullptr;
    const btRigidBody* gameCar = nullptr;

    explicit BareWorld(rt::Engine& engine) {
        rt::PhysicsWorld& physics = rt::PhysicsSystem::Of(engine).world();
        btDiscreteDynamicsWorld& game = physics.bullet();
        world.setGravity(game.getGravity());
        const btCollisionObjectArray& all = game.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) Copy(*all[i]);
        for (QX_Enemy* z : engine.FindObjectsOfType<QX_Enemy>()) {
            auto* r = z->GetComponent<rt::Rigidbody>();
            btRigidBody* original = r ? physics.BulletBody(r->bodyId()) : nullptr;
            if (!original || !copyOf.count(original)) continue;
            walkers.push_back({btRigidBody::upcast(copyOf[original]), z->moveSpeed, z->rotateSpeed, z->attackDistance});
        }
        if (QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine); session && session->playerVehicle)
            if (auto* r = session->playerVehicle->GetComponentInParent<rt::Rigidbody>()) {
                gameCar = physics.BulletBody(r->bodyId());
                if (gameCar && copyOf.count(gameCar)) car = btRigidBody::upcast(copyOf[gameCar]);
            }
    }

    // The shapes that the game makes for moving bodies are copied; any other (the
    // arena's static meshes) lives as long as the scene and is shared.
    btCollisionShape* Clone(const btCollisionShape* shape) {
        std::unique_ptr<btCollisionShape> c;
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            c = std::make_unique<btBoxShape>(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            c = std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(shape)->getRadius());
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            const float r = capsule->getRadius(), h = 2 * capsule->getHalfHeight();
            if (capsule->getUpAxis() == 0) c = std::make_unique<btCapsuleShapeX>(r, h);
            else if (capsule->getUpAxis() == 2) c = std::make_unique<btCapsuleShapeZ>(r, h);
            else c = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case CONVEX_HULL_SHAPE_PROXYTYPE: {
            const auto* hull = static_cast<const btConvexHullShape*>(shape);
            c = std::make_unique<btConvexHullShape>(&hull->getUnscaledPoints()->getX(), hull->getNumPoints(),
                                                    int(sizeof(btVector3)));
            break;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            auto copy = std::make_unique<btCompoundShape>(true, compound->getNumChildShapes());
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                copy->addChildShape(compound->getChildTransform(i), Clone(compound->getChildShape(i)));
            c = std::move(copy);
            break;
        }
        default:
            return const_cast<btCollisionShape*>(shape);
        }
        c->setMargin(shape->getMargin());
        c->setLocalScaling(shape->getLocalScaling());
        shapes.push_back(std::move(c));
        return shapes.back().get();
    }

    void Copy(const btCollisionObject& o) {
        const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        const int group = proxy ? proxy->m_collisionFilterGroup : -1;
        const int mask = proxy ? proxy->m_collisionFilterMask : -1;
        if (const btRigidBody* r = btRigidBody::upcast(&o)) {
            const float mass = r->getInvMass() > 0 ? 1 / r->getInvMass() : 0;
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, Clone(r->getCollisionShape()), r->getLocalInertia());
            info.m_startWorldTransform = r->getWorldTransform();
            info.m_friction = r->getFriction();
            info.m_restitution = r->getRestitution();
            info.m_linearDamping = r->getLinearDamping();
            info.m_angularDamping = r->getAngularDamping();
            auto copy = std::make_unique<btRigidBody>(info);
            copy->setLinearFactor(r->getLinearFactor());
            copy->setAngularFactor(r->getAngularFactor());
            copy->setCollisionFlags(r->getCollisionFlags());
            copy->setActivationState(r->getActivationState());
            copy->setGravity(r->getGravity());
            world.addRigidBody(copy.get(), group, mask);
            copyOf[&o] = copy.get();
            objects.push_back(std::move(copy));
            return;
        }
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(Clone(o.getCollisionShape()));
        copy->setWorldTransform(o.getWorldTransform());
        copy->setCollisionFlags(o.getCollisionFlags());
        world.addCollisionObject(copy.get(), group, mask);
        copyOf[&o] = copy.get();
        objects.push_back(std::move(copy));
    }

    // The zombies' walk: forward at their speed unless in reach, turning about the
    // vertical towards the car by their turn rate when more than 2 degrees off.
    void Frame() {
        if (car && gameCar) {
            car->setWorldTransform(gameCar->getWorldTransform());
            car->setLinearVelocity(gameCar->getLinearVelocity());
        }
        const btVector3 target = car ? car->getWorldTransform().getOrigin() : btVector3(0, 0, 0);
        for (const Walker& w : walkers) {
            btTransform t = w.body->getWorldTransform();
            const btVector3 forward = t.getBasis().getColumn(2);
            btVector3 to = target - t.getOrigin();
            if (to.length() > w.attackDistance) t.setOrigin(t.getOrigin() + forward * (w.moveSpeed * kDt));
            to.setY(0);
            btVector3 flat(forward.x(), 0, forward.z());
            if (to.length2() > 1e-8f && flat.length2() > 1e-8f && flat.angle(to) > btRadians(2)) {
                const float side = flat.cross(to).y() > 0 ? 1.0f : -1.0f;
                t.setRotation(t.getRotation() * btQuaternion(btVector3(0, 1, 0), btRadians(side * w.rotateSpeed * kDt)));
            }
            w.body->setWorldTransform(t);
            w.body->activate();
        }
        world.stepSimulation(kDt, 0, kDt);
    }

    ~BareWorld() {
        for (auto& o : objects) {
            if (btRigidBody* r = btRigidBody::upcast(o.get())) world.removeRigidBody(r);
            else world.removeCollisionObject(o.get());
        }
    }
};

void BM_WaveFrame(benchmark::State& state) {
    rt::log::SetConsole(false);
    const int n = int(state.range(0));
    WaveRun game(n);
    BareWorld bare(game.theEngine());
    double autopilot = 0, gather = 0, gatherAgain = 0;
    size_t batches = 0;
    double gameCpu = 0, bareCpu = 0;
    bench::RunPaired(
        state,
        [&] {
            const double t0 = ThreadSeconds();
            game.Frame();
            gameCpu += ThreadSeconds() - t0;
        },
        [&] {
            const double t0 = ThreadSeconds();
            bare.Frame();
            bareCpu += ThreadSeconds() - t0;
        },
        "wave_ms", "bare_bullet_ms", 1e3);
    state.counters["wave_cpu_ms"] = gameCpu / double(state.iterations()) * 1e3;
    state.counters["bare_cpu_ms"] = bareCpu / double(state.iterations()) * 1e3;
    state.counters["cpu_ratio"] = bareCpu > 0 ? gameCpu / bareCpu : 0;
    // The frame's side jobs, over the same run's state after it. The renderer's
    // first gather builds its tables and a record for every renderer, as the first
    // frame of a scene does; the gathers measured are those of the frames after.
    size_t unused = 0;
    game.TimeGather(unused);
    game.Frame();
    const int measured = bench::Count(30);
    for (int i = 0; i < measured; ++i) {
        autopilot += game.TimeAutopilot();
        gather += game.TimeGather(batches);
        gatherAgain += game.TimeGather(batches);
        game.Frame();
    }
    const double frameMs = state.counters["wave_cpu_ms"];
    state.counters["autopilot_ms"] = autopilot / measured * 1e3;
    state.counters["autopilot_share"] = frameMs > 0 ? autopilot / measured * 1e3 / frameMs : 0;
    state.counters["gather_ms"] = gather / measured * 1e3;
    state.counters["gather_again_ms"] = gatherAgain / measured * 1e3;
    // The same frame with the workers on, alternating with frames without them.
    // Each pair goes the other way round from the last, so that work which comes
    // every other frame weighs on both sides alike.
    double off = 0, on = 0;
    const int pairs = bench::Count(40);
    for (int i = 0; i < pairs; ++i)
        for (const bool workers : {i % 2 == 1, i % 2 == 0}) {
            rt::jobs::SetWorkers(workers ? rt::jobs::kMaxWorkers : 1);
            const auto t0 = Clock::now();
            game.Frame();
            (workers ? on : off) += Since(t0);
        }
    constexpr int kCountedFrames = 50;
    heapcount::Start();
    for (int i = 0; i < kCountedFrames; ++i) game.Frame();
    heapcount::Stop();
    state.counters["allocs_per_frame"] = double(heapcount::Count()) / kCountedFrames;
    state.counters["bullet_allocs_per_frame"] = double(heapcount::BulletCount()) / kCountedFrames;
    state.counters["jobs_workers"] = rt::jobs::Workers();
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.counters["jobs_ms"] = on / pairs * 1e3;
    state.counters["jobs_speedup"] = on > 0 ? off / on : 0;
    state.counters["batches"] = double(batches);
    state.counters["zombies"] = double(bare.walkers.size());
    const QX_WaveManager& waves = *QX_WaveManager::Instance(game.theEngine());
    state.counters["zombies_alive"] = waves.totalEnemies - waves.killedEnemies;
}

BENCHMARK(BM_WaveFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(bench::Count(150))->UseManualTime();

// The same wave twice, armed and bare-handed, each frame timed beside the plain
// Bullet world: one engine lives at a time, so the two plays follow each other.
void BM_WaveFrameWeapons(benchmark::State& state) {
    rt::log::SetConsole(false);
    const int n = int(state.range(0));
    const int frames = bench::Count(200);
    const int warmUpFrames = bench::Count(400);  // the horde reaches the vehicle and the weapons start work
    struct Play {
        double gameSeconds = 0, bareSeconds = 0;
        int hits = 0;
    };
    auto play = [&](bool armed) {
        Play p;
        WaveRun game(n, armed);
        for (int i = 0; i < warmUpFrames; ++i) game.DrivenFrame();
        BareWorld bare(game.theEngine());
        const int hitsBefore = game.WeaponHits();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            game.DrivenFrame();
            const auto t1 = Clock::now();
            bare.Frame();
            p.gameSeconds += std::chrono::duration<double>(t1 - t0).count();
            p.bareSeconds += Since(t1);
        }
        p.hits = game.WeaponHits() - hitsBefore;
        return p;
    };
    Play armed, unarmed;
    for (auto _ : state) {
        armed = play(true);
        unarmed = play(false);
        state.SetIterationTime(armed.gameSeconds / frames);
    }
    const double bare = (armed.bareSeconds + unarmed.bareSeconds) / (2 * frames);
    state.counters["armed_ms"] = armed.gameSeconds / frames * 1e3;
    state.counters["unarmed_ms"] = unarmed.gameSeconds / frames * 1e3;
    state.counters["bare_bullet_ms"] = bare * 1e3;
    state.counters["armed_ratio"] = armed.gameSeconds / frames / bare;
    state.counters["unarmed_ratio"] = unarmed.gameSeconds / frames / bare;
    state.counters["weapons_cost"] = armed.gameSeconds / unarmed.gameSeconds;
    state.counters["weapon_hits"] = armed.hits;
}
BENCHMARK(BM_WaveFrameWeapons)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
