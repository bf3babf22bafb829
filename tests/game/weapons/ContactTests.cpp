/*
 * Tests what happens when a weapon meets a zombie: a trigger volume hits once a second for as long
 * as a zombie stays inside, a solid weapon once per collision. The set-up gives the car two kinds,
 * the Blade with a copy on each side and the Ram ahead. A test places zombies of 1000 hp, lets
 * time run and compares the loadout's hit counter, the hp lost and the wear of the kind.
 */
#include <gtest/gtest.h>

#include "game/session/QX_Settings.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "tests/game/weapons/WeaponWorld.h"

namespace game::test {
namespace {

class Contact : public WeaponWorld {
protected:
    // Both kinds are owned before the car spawns, because a starting car shows only the kinds it
    // owns.
    void SetUp() override {
        WeaponWorld::SetUp();
        Own("Blade");
        Own("Ram");
        SpawnCar();
    }
    // Inside the left blade's trigger volume, clear of the body.
    static constexpr rt::Vec3 kInLeftBlade{-1.8f, 0, 0};
    // The wait outlasts the pause of one second after a hit, so the next zombie is not spared by
    // the last one.
    void Remove(QX_Enemy& z) {
        engine->Destroy(&z.gameObject());
        Run(1.1);  // a running pause ends
    }
};

TEST_F(Contact, WeaponsThatAttackOnTheMoveWaitForTenKilometresAnHour) {
    struct Case {
        bool attackOnMove;
        float speed;
        bool hits;
    };
    // The limit itself counts as moving: 10 hits, 9.9 does not. A weapon without the flag hits
    // even at a standstill.
    const Case cases[] = {{true, 9.9f, false}, {true, 10, true}, {false, 0, true}, {false, 9.9f, true}};
    for (const Case& c : cases) {
        Copy("Blade").attackOnMove = c.attackOnMove;
        HoldSpeed(c.speed);
        // The counter runs on through all cases, so only the difference belongs to this zombie.
        const int before = loadout->hits();
        QX_Enemy& z = Zombie(kInLeftBlade);
        Run(0.2);
        EXPECT_EQ(loadout->hits() - before, c.hits ? 1 : 0) << c.attackOnMove << " at " << c.speed << " km/h";
        EXPECT_FLOAT_EQ(1000 - z.hp, c.hits ? Copy("Blade").attack : 0);
        Remove(z);
    }
}

TEST_F(Contact, AZombieKeptInsideATriggerForThreeAndAHalfSecondsIsHitFourTimes) {
    QX_Enemy& z = Zombie(kInLeftBlade);
    // The hits fall at about 0, 1, 2 and 3 seconds; the fifth would be due at 4.
    Run(3.5);
    EXPECT_EQ(loadout->hits(), 4);
    EXPECT_FLOAT_EQ(1000 - z.hp, 4 * Copy("Blade").attack);
    // A hit adds 10 divided by the durability, so a durability of 10 gives a wear of 4 after four
    // hits.
    EXPECT_FLOAT_EQ(Kind("Blade").weaponDamaged, 4 * 10 / Copy("Blade").durability) << "each hit wears the kind";
}

TEST_F(Contact, TwoZombiesInOneTriggerShareOneHitPerSecond) {
    QX_Enemy& a = Zombie(kInLeftBlade + rt::Vec3(0, 0, 0.4f));
    QX_Enemy& b = Zombie(kInLeftBlade - rt::Vec3(0, 0, 0.4f));
    Run(3.5);
    EXPECT_EQ(loadout->hits(), 4);
    // The pause belongs to the copy, not to the zombie, so a second target brings no extra hits.
    // Which of the two is struck is left open, hence the sum.
    EXPECT_FLOAT_EQ((1000 - a.hp) + (1000 - b.hp), 4 * Copy("Blade").attack);
}

TEST_F(Contact, BothSidesHitTheirOwnZombiesAtTheSameTime) {
    QX_Enemy& left = Zombie(kInLeftBlade);
    QX_Enemy& right = Zombie({1.8f, 0, 0});
    Run(0.2);
    EXPECT_LT(left.hp, 1000);
    EXPECT_LT(right.hp, 1000) << "each copy has its own pause";
}

TEST_F(Contact, ASolidWeaponHitsOncePerCollisionAndOnlyOnTheMove) {
    for (float speed : {9.9f, 15.0f}) {
        HoldSpeed(speed);  // below the zombies' own ramming speed
        const int before = loadout->hits();
        QX_Enemy& z = Zombie({0, 0, 4});
        // The zombie is sent towards the car along the car's own axis, so the contact comes from
        // its movement.
        z.GetComponent<rt::Rigidbody>()->SetVelocity(car->transform().TransformDirection({0, 0, -5}));
        Run(1);
        EXPECT_EQ(loadout->hits() - before, speed >= 10 ? 1 : 0) << speed << " km/h";
        EXPECT_FLOAT_EQ(1000 - z.hp, speed >= 10 ? Copy("Ram").attack : 0) << speed << " km/h";
        // The wear is not reset between the rounds, so the slow one has to come first: 0 after it,
        // then 10 / 5 = 2 after the single hit at 15 km/h.
        EXPECT_FLOAT_EQ(Kind("Ram").weaponDamaged, speed >= 10 ? 10 / Copy("Ram").durability : 0);
        Remove(z);
    }
}

TEST_F(Contact, ACollisionHitEndsARunningTriggerPauseEarly) {
    QX_Enemy& z = Zombie(kInLeftBlade);
    Run(0.1);
    ASSERT_EQ(loadout->hits(), 1);
    QX_Weapon& blade = Copy("Blade");
    EXPECT_TRUE(blade.damaging);
    // Built by hand and sent through the dispatch, so the collision arrives at a known moment
    // within the pause.
    rt::Collision c;
    c.collider = z.GetComponent<rt::Collider>();
    c.gameObject = &z.gameObject();
    rt::ContactDispatch::CollisionEnter(blade, c);
    EXPECT_EQ(loadout->hits(), 2);
    EXPECT_FALSE(blade.damaging);
    // Still well inside the first pause of one second, so a third hit proves that the collision
    // ended it.
    Run(0.1);
    EXPECT_EQ(loadout->hits(), 3) << "the trigger hits again at once";
}

TEST_F(Contact, AKindBrokenAndRepairedDuringAPauseHitsAgain) {
    QX_Enemy& z = Zombie(kInLeftBlade);
    Run(0.1);
    ASSERT_EQ(loadout->hits(), 1);
    // This call counts as a hit too: the expected 3 are the first contact, this one and the
    // contact after the repair.
    loadout->Damage(&Copy("Blade"), 100);  // broken, hidden half way through the pause
    EXPECT_FALSE(Shown("Blade"));
    Kind("Blade").weaponDamaged = 0;
    // Clearing the wear alone shows nothing; this call brings the copies back.
    loadout->CheckWeapons();
    Run(0.1);
    EXPECT_EQ(loadout->hits(), 3) << "the copy shown again is not stuck in its old pause";
    (void)z;
}

TEST_F(Contact, ParticlesRunOnlyAboveTwentyKilometresAnHour) {
    rt::ParticleSystem& sparks = *Copy("Blade").particles;
    // Here the limit itself does not count: 20.0 is off, unlike the 10 km/h for attacking. On and
    // off alternate, so each step after the first needs a real change.
    for (auto [speed, on] : {std::pair{20.1f, true}, {20.0f, false}, {35.0f, true}, {0.0f, false}}) {
        HoldSpeed(speed);
        Run(0.04);
        EXPECT_EQ(sparks.emissionEnabled, on) << speed << " km/h";
    }
}

TEST_F(Contact, AStartedWeaponPutsItselfAndItsDirectChildrenOnTheWeaponLayer) {
    const rt::Project& project = engine->project();
    const int weapon = project.NameToLayer(QX_Settings::Instance()->weaponLayer);
    rt::GameObject& copy = Copy("Blade").gameObject();
    rt::GameObject& sparks = Copy("Blade").particles->gameObject();
    EXPECT_EQ(copy.layer, weapon);
    EXPECT_EQ(sparks.layer, weapon);
    // The particle object is a direct child of the copy, so its own child is one level too deep to
    // be moved.
    EXPECT_EQ(sparks.transform().children().at(0)->gameObject().layer, 0) << "deeper objects keep their layer";
    EXPECT_EQ(Copy("Blade").player.Get(), car);
    EXPECT_EQ(Copy("Blade").weapons.Get(), loadout);
}

}  // namespace
}  // namespace game::test
