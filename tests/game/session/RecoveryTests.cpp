// A vehicle that cannot go on is set back on its wheels, on the test ground's real
// Bullet world with the game's input: tipped over or wedged against a wall, by
// itself after a few seconds; on the "Recover" button at once; and never twice
// within the cooldown.
#include <gtest/gtest.h>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class Recovery : public GameTest {
protected:
    void SetUp() override {
        LoadScene("Test_Drive");
        Run(1);
        car = rt::VehicleController::activePlayerVehicle();
        ASSERT_TRUE(car && car->canControl() && car->engineRunning());
    }
    // Lays the car over by `degrees` about its forward axis, a little above the ground.
    void Tip(float degrees) {
        rt::Transform& tf = car->transform();
        tf.SetPositionAndRotation(tf.position() + rt::Vec3(0, 1, 0),
                                  tf.rotation() * rt::math::AngleAxis(degrees, rt::math::Forward));
    }
    bool OnItsWheels() const { return car->transform().up().y > 0.9f; }
    // Game seconds until the car stands on its wheels again, up to `limit`.
    double SecondsToRecover(double limit) {
        const double from = engine->time().now();
        return RunUntil([&] { return OnItsWheels(); }, limit) ? engine->time().now() - from : -1;
    }

    rt::VehicleController* car = nullptr;
};

TEST_F(Recovery, ATippedCarIsBackOnItsWheelsWithinAFewSecondsOnItsSideOrUpsideDown) {
    struct Case {
        const char* what;
        float degrees;
        const char* reason;
    };
    for (const Case& c : {Case{"upside down", 180, "upside down"}, Case{"on its side", 90, "on its side"}}) {
        SCOPED_TRACE(c.what);
        Run(car->recoverCooldown);  // clear of the last case's recovery
        Tip(c.degrees);
        Run(0.5);
        ASSERT_FALSE(OnItsWheels()) << "it lies where it fell";
        const double took = SecondsToRecover(car->recoverAfter + 2);
        ASSERT_GE(took, 0) << "it was never recovered";
        EXPECT_LE(took, car->recoverAfter + 1);
        EXPECT_TRUE(log.Contains(std::string("Vehicle recovered: ") + car->gameObject().name +
                                 " set back on its wheels (" + c.reason + ")"));
        Run(1);
        EXPECT_TRUE(OnItsWheels()) << "it stays on its wheels";
        EXPECT_LT(glm::length(car->GetComponent<rt::Rigidbody>()->velocity()), 3) << "set down at rest";
    }
}

TEST_F(Recovery, ACarPushingOnAgainstAWallIsRecoveredButOneStandingStillIsNot) {
    rt::Transform& tf = car->transform();
    rt::GameObject* wall = engine->CreateObject("Block");
    wall->layer = engine->project().NameToLayer("Prop");
    wall->transform().SetPositionAndRotation(tf.position() + tf.forward() * 3.2f + rt::Vec3(0, 1, 0), tf.rotation());
    wall->AddComponent<rt::BoxCollider>()->size = rt::Vec3(8, 3, 1);
    Run(car->recoverAfter + 1);
    EXPECT_FALSE(log.Contains("Vehicle recovered")) << "standing still is no reason";
    rt::Input::SetAxis(*engine, "Vertical", 1);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("set back on its wheels (wedged)"); }, car->recoverAfter + 2));
    rt::Input::SetAxis(*engine, "Vertical", 0);
}

TEST_F(Recovery, TheRecoverButtonActsAtOnceButNotAgainWithinTheCooldown) {
    Tip(180);
    Run(0.3);
    rt::Input::SetButton(*engine, "Recover", true);
    Run(0.04);
    rt::Input::SetButton(*engine, "Recover", false);
    EXPECT_GE(SecondsToRecover(0.5), 0) << "the button does not wait";

    // Tipped again at once: neither the button nor the wait brings it back before
    // the cooldown has passed since the last recovery.
    Run(0.5);
    Tip(180);
    Run(0.3);
    rt::Input::SetButton(*engine, "Recover", true);
    Run(0.04);
    rt::Input::SetButton(*engine, "Recover", false);
    Run(car->recoverAfter + 0.5);
    EXPECT_FALSE(OnItsWheels()) << "no second recovery within the cooldown";
    EXPECT_FALSE(car->CanRecover());
    EXPECT_GE(SecondsToRecover(car->recoverCooldown), 0) << "once the cooldown has passed it is recovered";
}

}  // namespace
}  // namespace game::test
