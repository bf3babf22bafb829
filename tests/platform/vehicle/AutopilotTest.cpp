// The autopilot in a small arena with the test car: it starts the game, rams a
// target, backs out of a wall, and plays the same way twice.
#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/SphereCollider.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

namespace rt {
namespace {

// Drives the test car with the autopilot on a flat arena, at a fixed 0.02 s a frame, so 50 frames
// make one second of play. Build sets up the engine, its systems, the ground and the car; tests
// then add targets and walls, run frames and watch the pilot's mode and the car's position. The
// engine sits in an optional so that a test can replace it halfway, which leaves earlier object
// pointers invalid.
struct Autopiloted : ::testing::Test {
    Autopiloted() { Build(); }
    // A new engine with the arena and the car at the start.
    void Build() {
        // The old engine goes before the new one is made, and pilot and car point at nothing valid
        // until they are set again below.
        engine.reset();
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterAudioTypes();
        RegisterVehicleTypes();
        RegisterRenderTypes();
        EngineConfig cfg;
        cfg.assetsDir = DEADAXLE_ASSETS_DIR;
        cfg.fixedFrameTime = 0.02;
        engine.emplace(cfg);
        engine->AddSystem(std::make_unique<PhysicsSystem>(*engine));
        engine->AddSystem(InputSystem::FromAssets(*engine));
        pilot = engine->AddSystem(std::make_unique<Autopilot>(*engine));
        GameObject* ground = engine->CreateObject("Ground");
        ground->layer = engine->project().NameToLayer("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        // One unit thick and centred at y -0.5, so the surface lies at y 0. It reaches 200 units
        // from the start in each direction.
        ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
        auto& tpl = *engine->templates().Get("Vehicle_Test").GetComponent<VehicleController>();
        car = VehicleController::Spawn(tpl, {0, 0.3f, 0}, Quat(1, 0, 0, 0), true, true, true);
    }
    ~Autopiloted() override { engine.reset(); }
    // Targets get no collider, so the car can drive through them; tests measure a ram by distance.
    GameObject* Target(Vec3 at) {
        GameObject* t = engine->CreateObject("Zombie");
        t->layer = engine->project().NameToLayer("Enemy");
        t->transform().SetPosition(at);
        return t;
    }
    void Seconds(float s) {
        // Adding a half rounds to the nearest frame, so a product just under a whole number loses
        // none: 0.1 s gives 5 frames.
        for (int i = 0; i < int(s * 50 + 0.5f); ++i) engine->Frame(0.02);
    }
    std::optional<Engine> engine;
    Autopilot* pilot = nullptr;
    VehicleController* car = nullptr;
};

TEST_F(Autopiloted, SteersForTheNearestTargetAndRamsItAtSpeed) {
    GameObject* near = Target({25, 1, 30});
    // A decoy about 113 units away, against about 39 for the near one.
    Target({-80, 1, -80});
    float closest = 1e9f, speedThere = 0;
    for (int i = 0; i < 500; ++i) {
        engine->Frame(0.02);
        const float d = glm::length(near->transform().position() - car->transform().position());
        // The speed is kept from the frame of the closest approach, since the car may well slow
        // down or turn afterwards.
        if (d < closest) {
            closest = d;
            speedThere = car->speed();
        }
    }
    EXPECT_LT(closest, 2.5f);
    EXPECT_GT(speedThere, 30);  // a ram, not a nudge
}

GameObject* Wall(Engine& engine, Vec3 at, Vec3 size) {
    GameObject* wall = engine.CreateObject("Wall");
    wall->layer = engine.project().NameToLayer("Prop");
    wall->transform().SetPosition(at);
    wall->AddComponent<BoxCollider>()->size = size;
    return wall;
}

TEST_F(Autopiloted, SteersRoundAWallBetweenItAndItsTarget) {
    // Spans x -12..12 across the straight line to the target, so the car has to leave that line to
    // get there.
    Wall(*engine, {0, 1, 30}, {24, 3, 1});
    GameObject* target = Target({0, 1, 70});
    float closest = 1e9f;
    bool reversed = false;
    // At most 15 seconds, ending early once the car is within 3 units.
    for (int i = 0; i < 750 && closest >= 3; ++i) {
        engine->Frame(0.02);
        closest = std::min(closest, glm::length(target->transform().position() - car->transform().position()));
        reversed = reversed || pilot->mode() == Autopilot::Mode::Reversing;
    }
    EXPECT_LT(closest, 3.0f);
    EXPECT_FALSE(reversed);  // it never ran into the wall on the way
}

TEST_F(Autopiloted, BacksOutWhenPushingAgainstAWall) {
    // The near face is at z 2.4 and the wall reaches 20 units to either side, which leaves no
    // short way round.
    Wall(*engine, {0, 1, 2.9f}, {40, 3, 1});  // right at the bumper
    Target({0, 1, 30});  // behind the wall
    bool reversed = false;
    // Stops on the first reversing frame, so the throttle below is read while the pilot is still
    // backing out.
    for (int i = 0; i < 400 && !reversed; ++i) {
        engine->Frame(0.02);
        reversed = pilot->mode() == Autopilot::Mode::Reversing;
    }
    ASSERT_TRUE(reversed);
    EXPECT_EQ(pilot->throttle(), -1);
    Seconds(1);
    EXPECT_LT(car->transform().position().z, -1.0f);  // came away from the wall
}

TEST_F(Autopiloted, DrivesOutOfACrowdAroundItWhenSlow) {
    // Puts targets at x -3, -1, 1 and 3.
    for (int i = 0; i < 4; ++i) Target({-3.0f + 2.0f * float(i), 1, 5});  // a row ahead
    Target({0, 1, -6});
    Seconds(0.1f);
    EXPECT_EQ(pilot->mode(), Autopilot::Mode::Escaping);
    Seconds(2);
    EXPECT_LT(car->transform().position().z, -3.0f);  // out the open side, backwards
}

// A target hanging on alongside is braked off, unless a weapon reaching it is
// at work on it.
TEST_F(Autopiloted, LeavesATargetHangingOnInsideAWorkingWeaponToIt) {
    struct Case {
        const char* what;
        std::vector<WeaponReach> weapons;
        bool braked;
    };
    const WeaponReach leftSaw{{-1.4f, 0.2f, 0}, {0.45f, 0.6f, 0.7f}, false};
    const WeaponReach rightSaw{{1.4f, 0.2f, 0}, {0.45f, 0.6f, 0.7f}, false};
    const WeaponReach flameAhead{{0, 0.5f, 4}, {1.2f, 1, 2.5f}, true};
    for (const Case& c : {Case{"no weapons", {}, true}, Case{"a saw on its side", {leftSaw}, false},
                          Case{"a saw on the other side", {rightSaw}, true},
                          Case{"a flame ahead only", {flameAhead}, true}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a standing car in a new engine, so no speed, mode or hooks carry
        // over.
        Build();
        AutopilotHooks hooks;
        hooks.weapons = [&] { return c.weapons; };
        Autopilot::SetHooks(*engine, hooks);
        // Far ahead, to give the car a straight run-up before the target is moved beside it.
        GameObject* target = Target({0, 1, 200});
        for (int i = 0; i < 250 && car->speed() < 40; ++i) engine->Frame(0.02);
        ASSERT_GT(car->speed(), 30);
        bool braked = false;
        for (int i = 0; i < 100 && !braked; ++i) {
            // Set again before every frame in the car's own space, which keeps the target 1.5
            // units to its left however it moves. That is 0.1 from the left saw's centre sideways,
            // but 2.9 from the right saw's.
            target->transform().SetPosition(car->transform().TransformPoint({-1.5f, 0.5f, 0}));
            engine->Frame(0.02);
            braked = pilot->mode() == Autopilot::Mode::Braking;
        }
        // A case that expects no braking has to get through the full 100 frames, or 2 seconds,
        // without it.
        EXPECT_EQ(braked, c.braked);
    }
}

TEST_F(Autopiloted, PressesTheStartControlUntilTheCarIsHandedOver) {
    // Registered but not yet handed over, so the pilot has a car and still has to start the game.
    VehicleController::RegisterPlayerVehicle(*car, false, false);
    int presses = 0;
    AutopilotHooks hooks;
    hooks.start = [&] {
        // The first press is left without effect, which makes the pilot try again.
        if (++presses == 2) VehicleController::RegisterPlayerVehicle(*car, true, true);
    };
    Autopilot::SetHooks(*engine, hooks);
    Seconds(1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pilot->mode(), Autopilot::Mode::Starting);
    Seconds(5);
    // The second press falls between 1 and 6 seconds. The count also shows that pressing stops
    // once the car is handed over.
    EXPECT_EQ(presses, 2);
    Seconds(1);
    EXPECT_EQ(pilot->mode(), Autopilot::Mode::Cruising);  // nothing to chase yet
    EXPECT_GT(std::abs(car->speed()), 5);
}

TEST_F(Autopiloted, WithoutHooksItTapsSubmitToStartAlsoBeforeAnyCarIsRegistered) {
    VehicleController::DeregisterPlayerVehicle();
    int downs = 0;
    for (int i = 0; i < 30; ++i) {
        engine->Frame(0.02);
        // Adds one for each frame in which the button goes down, so a button held over several
        // frames still counts once.
        downs += Input::GetButtonDown(*engine, "Submit");
    }
    EXPECT_EQ(downs, 1);
    // Released again within the 0.6 seconds, so it was a tap and not a hold.
    EXPECT_FALSE(Input::GetButton(*engine, "Submit"));
}

}  // namespace
}  // namespace rt
