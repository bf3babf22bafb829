/*
 * Feeds made-up collisions and direct health, armour and score changes to the arena's vehicle,
 * then reads back its fields, the log and the score labels. SetUp finds the two arena objects to
 * collide with, and Hit hands a one-contact collision straight to the contact dispatcher, so
 * impact results can be read on the next line without a physics step. Only the label test lets
 * time pass, to see the labels go.
 */
#include <gtest/gtest.h>

#include "game/session/QX_PlayerManager.h"
#include "game/presentation/QX_UIPoints.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/ui/Text.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class PlayerVehicle : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lookups below would go on with a half-built arena.
        if (HasFatalFailure()) return;
        wall = engine->Find("WallNorth");
        prop = engine->Find("Crate0");
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(prop, nullptr);
    }
    // A collision that begins against `other` with this relative velocity and
    // first contact normal.
    void Hit(rt::GameObject* other, rt::Vec3 relativeVelocity, rt::Vec3 normal) {
        rt::Collision c;
        c.gameObject = other;
        c.collider = other->GetComponent<rt::Collider>();
        c.relativeVelocity = relativeVelocity;
        c.contacts.push_back({vehicle->transform().position(), normal});
        rt::ContactDispatch::CollisionEnter(*vehicle, c);
    }
    rt::GameObject* wall = nullptr;
    rt::GameObject* prop = nullptr;
};

TEST_F(PlayerVehicle, OnlyHardImpactsOffTheUpAxisCostArmourThenHealth) {
    const rt::Vec3 side = vehicle->transform().right();
    const rt::Vec3 up = vehicle->transform().up();
    struct Case {
        const char* what;
        rt::Vec3 velocity, normal;
        float armourLost;
    };
    // The normal part of the speed decides whether an impact counts, from 5 up, but the loss is
    // half the whole relative speed. (side + forward) * 4 is 5.66 long with a normal part of 4, so
    // it costs nothing; times 8 it is 11.31 long with a normal part of 8 and costs 5.66.
    const Case cases[] = {
        {"head-on at exactly 5 counts", side * 5.0f, side, 2.5f},
        {"4.99 does not", side * 4.99f, side, 0},
        {"landing flat costs nothing", up * 30.0f, up, 0},
        {"a glancing blow counts only its normal part", (side + vehicle->transform().forward()) * 4.0f, side, 0},
        {"a glancing blow with enough normal speed", (side + vehicle->transform().forward()) * 8.0f, side,
         0.5f * glm::length((side + vehicle->transform().forward()) * 8.0f)},
    };
    for (const Case& c : cases) {
        // Both values are reset for each case, so losses do not add up and armour is never short
        // enough for health to be touched.
        vehicle->armor = 50;
        vehicle->hp = 50;
        Hit(wall, c.velocity, c.normal);
        EXPECT_NEAR(50 - vehicle->armor, c.armourLost, 1e-3) << c.what;
        EXPECT_EQ(vehicle->hp, 50) << c.what;
    }
    // A speed of 20 costs 10. With 3 armour left, the other 7 are dropped rather than passed on to
    // health; the second hit finds no armour and takes its 10 from health.
    vehicle->armor = 3;
    Hit(wall, side * 20.0f, side);
    EXPECT_EQ(vehicle->armor, 0) << "the whole loss goes to the armour left";
    EXPECT_EQ(vehicle->hp, 50);
    Hit(wall, side * 20.0f, side);
    EXPECT_EQ(vehicle->hp, 40) << "the next one reaches health";
}

TEST_F(PlayerVehicle, ImpactsWithLayersOutsideTheMaskCostNothing) {
    vehicle->takeDamageFromLayer = rt::LayerMask{1};  // Default only; the crate is a prop
    const float armour = vehicle->armor;
    Hit(prop, vehicle->transform().right() * 40.0f, vehicle->transform().right());
    EXPECT_EQ(vehicle->armor, armour);
}

TEST_F(PlayerVehicle, HealthIsClampedAndTheVehicleDiesOnce) {
    vehicle->hp = 150;
    // A change of 0 still runs the clamp, which brings 150 down to 100.
    vehicle->ChangeHP(0);
    EXPECT_EQ(vehicle->hp, 100);
    vehicle->ChangeHP(-100);
    EXPECT_EQ(vehicle->hp, 0);
    EXPECT_TRUE(vehicle->hasDied());
    EXPECT_TRUE(log.Contains("Finished Game With Fail"));
    const size_t childrenAfterDeath = vehicle->transform().childCount();
    vehicle->ChangeHP(-10);
    vehicle->ChangeArmor(-10);
    vehicle->ChangeScore(10);
    EXPECT_EQ(vehicle->transform().childCount(), childrenAfterDeath) << "no second explosion";
    EXPECT_EQ(vehicle->currentScore, 0);
    EXPECT_EQ(log.Count("Finished Game With"), 1u);
}

TEST_F(PlayerVehicle, ScoreNeverGoesBelowZeroButTheLabelShowsTheAmount) {
    vehicle->ChangeScore(3);
    vehicle->ChangeScore(-5);
    EXPECT_EQ(vehicle->currentScore, 0);
    // 3 - 5 would be -2, so the score stops at 0, while the label keeps the amount asked for.
    std::vector<std::string> shown;
    for (QX_UIPoints* label : engine->FindObjectsOfType<QX_UIPoints>())
        shown.push_back(label->GetComponentInChildren<rt::Text>()->text);
    EXPECT_EQ(shown, (std::vector<std::string>{"+3", "-5"})) << "points with their sign; a loss stays apart";
    Run(1.1);
    EXPECT_TRUE(engine->FindObjectsOfType<QX_UIPoints>().empty()) << "labels remove themselves";
}

}  // namespace
}  // namespace game::test
