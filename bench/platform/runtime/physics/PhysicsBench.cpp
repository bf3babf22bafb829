// A physics step with N walking capsules (zombies moved by translation) and one
// driven vehicle, through the engine and the components, beside a bare Bullet
// world with the same bodies, the same walking and the same raycast vehicle,
// stepped in the same iteration. Reports both times and their ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <optional>

#include "bench/PairedRun.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr float kDt = 0.02f;
constexpr float kWalk = 3;  // units per second, as zombies walk

rt::Vec3 StartOf(int i) {
    const float angle = float(i) * 2.399963f;  // a sunflower spread around the car
    const float radius = 8 + 1.1f * std::sqrt(float(i) + 1) * 2;
    return {radius * std::cos(angle), 1, radius * std::sin(angle)};
}

// Walks straight at the origin, as a zombie walks at the car.
class BenchWalker : public rt::Behaviour {
    RT_TYPE(BenchWalker, rt::Behaviour)
protected:
    void Update() override {
        rt::Vec3 to = -transform().position();
        to.y = 0;
        // The height is dropped first, so walkers move only horizontally. Inside one unit they
        // stop, which also keeps the division by d away from zero.
        const float d = glm::length(to);
        if (d > 1) transform().Translate(to / d * (kWalk * engine().time().delta()), rt::Space::World);
    }
};

}  // namespace

RT_REFLECT(BenchWalker) {}

namespace {

struct EngineScene {
    // Optional, so that the engine is built in the constructor's body, after the types are
    // registered and the config is filled in.
    std::optional<rt::Engine> engine;
    explicit EngineScene(int n) {
        rt::RegisterCoreTypes();
        rt::RegisterPhysicsTypes();
        rt::RegisterAudioTypes();
        rt::RegisterVehicleTypes();
        rt::RegisterRenderTypes();
        (void)BenchWalker::StaticType();
        rt::EngineConfig cfg;
        cfg.assetsDir = DEADAXLE_ASSETS_DIR;
        cfg.fixedFrameTime = kDt;
        engine.emplace(cfg);
        engine->AddSystem(std::make_unique<rt::PhysicsSystem>(*engine));
        rt::GameObject* ground = engine->CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        // One unit thick and centred at -0.5, so the top lies at y = 0. BareScene's ground has the
        // same size, given to Bullet as half extents.
        ground->AddComponent<rt::BoxCollider>()->size = {400, 1, 400};
        for (int i = 0; i < n; ++i) {
            rt::GameObject* z = engine->CreateObject("Zombie");
            z->transform().SetPosition(StartOf(i));
            auto* rb = z->AddComponent<rt::Rigidbody>();
            rb->SetMass(70);
            rb->SetFreezeRotation(rt::AllAxes);
            auto* c = z->AddComponent<rt::CapsuleCollider>();
            c->radius = 0.4f;
            // This height includes the round ends, while Bullet's capsule takes only the straight
            // part: 1.0 + 2 * 0.4 = 1.8, the shape BareScene uses.
            c->height = 1.8f;
            z->AddComponent<BenchWalker>();
        }
        auto& tpl = *engine->templates().Get("Vehicle_Test").GetComponent<rt::VehicleController>();
        rt::VehicleController::Spawn(tpl, {0, 0.3f, 0}, rt::Quat(1, 0, 0, 0), true, true, true);
        rt::Input::SetAxis(*engine, "Vertical", 0.3f);
        rt::Input::SetAxis(*engine, "Horizontal", 1);
        // 25 frames of 0.02 are half a simulated second; BareScene's constructor runs the same
        // number of steps before it is measured.
        for (int i = 0; i < 25; ++i) engine->Frame(kDt);  // settle
    }
    void Step() { engine->Frame(kDt); }
};

// The same bodies straight on Bullet: one world, one motion state per body, the
// walkers moved by setting their transforms, a raycast vehicle on a box chassis.
struct BareScene {
    // These four come before world because its initializer takes their addresses and members are
    // built in the order they are declared.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(200, 0.5f, 200)};
    btCapsuleShape capsule{0.4f, 1.0f};
    btBoxShape chassisShape{btVector3(0.9f, 0.4f, 2.1f)};
    btCompoundShape chassisCompound;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    int walkers = 0;

    // The order of calls fixes the indices in bodies: ground at 0, walker i at i + 1, chassis
    // last. Step relies on it. A mass of 0 keeps the inertia at zero, which makes the body static
    // in Bullet.
    btRigidBody* Add(btCollisionShape* shape, float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    explicit BareScene(int n) : walkers(n) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes the bounding boxes of active bodies only, so the static ground and
        // sleeping bodies cost nothing here.
        world.setForceUpdateAllAabbs(false);
        Add(&groundShape, 0, btVector3(0, -0.5f, 0));
        for (int i = 0; i < n; ++i) {
            const rt::Vec3 p = StartOf(i);
            btRigidBody* b = Add(&capsule, 70, btVector3(p.x, p.y, p.z));
            // No rotation from contacts, the counterpart of SetFreezeRotation(rt::AllAxes) in
            // EngineScene.
            b->setAngularFactor(0);
        }
        // The compound lifts the box 0.3 above the body's origin, which is its centre of mass, so
        // the car is harder to tip over.
        chassisCompound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), &chassisShape);
        btRigidBody* chassis = Add(&chassisCompound, 1200, btVector3(0, 0.75f, 0));
        // A sleeping chassis would no longer respond to the engine force, so it is never allowed
        // to fall asleep.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        // Right is x, up is y and forward is z, given as axis indices.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w) {
            // Wheels 0 and 1 are the front pair at z = 1.35, 2 and 3 the rear pair; odd wheels sit
            // at positive x. Wheel 3, for example, is at (0.85, 0.2, -1.35).
            const btVector3 at(w % 2 ? 0.85f : -0.85f, 0.2f, w < 2 ? 1.35f : -1.35f);
            vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.4f, tuning, w < 2);
        }
        // As an action, the vehicle is updated inside stepSimulation, with its suspension rays
        // cast there.
        world.addAction(vehicle.get());
        for (int i = 0; i < 25; ++i) Step();
    }

    void Step() {
        for (int i = 0; i < walkers; ++i) {
            // Skips the ground at index 0.
            btRigidBody& b = *bodies[size_t(i) + 1];
            btTransform t = b.getWorldTransform();
            btVector3 to = -t.getOrigin();
            to.setY(0);
            const btScalar d = to.length();
            if (d > 1) {
                // Moves 3 * 0.02 = 0.06 units per step, the same rule as BenchWalker: horizontal
                // only, and no closer than one unit.
                t.setOrigin(t.getOrigin() + to / d * (kWalk * kDt));
                b.setWorldTransform(t);
                // Setting a transform does not wake a body in Bullet, so a walker that had fallen
                // asleep has to be activated by hand.
                b.activate(true);
            }
        }
        for (int w = 0; w < 4; ++w) {
            // The rear wheels drive and the front ones steer, by 0.5 radians, so the car keeps
            // circling.
            vehicle->applyEngineForce(w >= 2 ? 1200.0f : 0.0f, w);
            vehicle->setSteeringValue(w < 2 ? 0.5f : 0.0f, w);
        }
        // With zero substeps Bullet advances by exactly the time passed in, one step per call,
        // with no accumulator or interpolation between steps.
        world.stepSimulation(kDt, 0, kDt);
    }
};

void BM_PhysicsStepAgainstBareBullet(benchmark::State& state) {
    rt::log::SetConsole(false);
    const int n = int(state.range(0));
    EngineScene ours(n);
    BareScene bare(n);
    bench::RunPaired(state, [&] { ours.Step(); }, [&] { bare.Step(); }, "ours_us", "bare_us", 1e6);
    state.counters["bodies"] = ours.engine->GetSystem<rt::PhysicsSystem>()->world().BodyCount();
}

// Zero walkers shows the cost of the car and ground alone. Manual time is needed because one
// iteration steps both scenes, and the clock around the loop would count them together.
BENCHMARK(BM_PhysicsStepAgainstBareBullet)->Arg(0)->Arg(100)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
