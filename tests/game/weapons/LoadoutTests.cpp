/*
 * Tests the weapon loadout of a vehicle: which copies are spawned and shown, how wear builds up,
 * and how it is saved and repaired. Ownership and wear are stored under the vehicle's name joined
 * with the kind's name. While the car is active the loadout holds the wear itself; it saves it
 * when the car is switched off or the scene ends, and loads it when the car comes back. Wear
 * belongs to the kind and is shared by its copies. After a purchase or a repair the tests call
 * CheckWeapons to bring the copies up to date.
 */
#include <gtest/gtest.h>

#include "game/session/QX_API.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/weapons/WeaponWorld.h"

namespace game::test {
namespace {

using Loadout = WeaponWorld;

// Builds the preference key of a kind on the test car. The plain kind name gives the ownership
// key, which is also the weaponName its copies carry; with "_Damage" added, as in
// Key("Blade_Damage"), it gives the key of the wear.
std::string Key(const std::string& weaponName) { return std::string(WeaponWorld::kCar) + "_" + weaponName; }

TEST_F(Loadout, SpawnPutsACopyOfEachKindOnEveryMountPointAndShowsOnlyOwnedKinds) {
    Own("Blade");
    // The Blade has two mount points and the Ram one, so three copies exist. The Ram's is spawned
    // although it is not owned, and merely stays hidden.
    QX_Weapons& w = SpawnCar();
    ASSERT_EQ(Kind("Blade").spawnedWeapons.size(), 2u);
    ASSERT_EQ(Kind("Ram").spawnedWeapons.size(), 1u);
    EXPECT_TRUE(Kind("Blade").weaponEnabled);
    EXPECT_FALSE(Kind("Ram").weaponEnabled);
    EXPECT_TRUE(Shown("Blade", 0) && Shown("Blade", 1));
    EXPECT_FALSE(Shown("Ram"));

    rt::GameObject& chassis = car->GetComponent<rt::VehicleController>()->chassisObject();
    rt::GameObject* mounts = nullptr;
    for (rt::Transform* c : car->transform().children())
        if (c->gameObject().name == "Mounts") mounts = &c->gameObject();
    ASSERT_NE(mounts, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        QX_Weapon& blade = Copy("Blade", i);
        EXPECT_EQ(blade.transform().parent(), &chassis.transform()) << "no parent given: the chassis";
        const rt::Transform& mount = mounts->transform().children().at(i)->gameObject().transform();
        EXPECT_NEAR(glm::distance(blade.transform().position(), mount.position()), 0, 1e-3);
        // The product is squared because a quaternion and its negative describe the same rotation:
        // a dot product of 1 or -1 both mean that the directions agree.
        EXPECT_NEAR(glm::dot(blade.transform().rotation(), mount.rotation()) * 
                    glm::dot(blade.transform().rotation(), mount.rotation()), 1, 1e-4);
        EXPECT_EQ(blade.weaponName, Key("Blade"));
        EXPECT_EQ(blade.hp, 100);
        EXPECT_EQ(blade.durability, 10);
        EXPECT_EQ(blade.attack, 10);
        EXPECT_FALSE(blade.attackOnMove);
    }
    QX_Weapon& ram = Copy("Ram");
    EXPECT_EQ(ram.transform().parent()->gameObject().name, "Body") << "the given parent";
    EXPECT_EQ(ram.transform().localScale(), rt::Vec3(1, 1, 2)) << "the mount's local scale";
    EXPECT_EQ(ram.attack, 25);
    EXPECT_EQ(ram.durability, 5);
    EXPECT_TRUE(ram.attackOnMove);

    // Browsing away and back saves and loads again but never spawns twice.
    car->gameObject().SetActive(false);
    car->gameObject().SetActive(true);
    Run(0.1);
    EXPECT_EQ(Kind("Blade").spawnedWeapons.size(), 2u);
    // Two Blades and one Ram. The hidden Ram has to be counted as well, or a second hidden copy
    // would go unnoticed.
    EXPECT_EQ(w.gameObject().GetComponentsInChildren<QX_Weapon>(true).size(), 3u);
}

TEST_F(Loadout, TheHundredthHitBreaksAKindAcrossAllItsCopies) {
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    for (int hit = 1; hit <= 100; ++hit) {
        // One hit wears 10 / 10 = 1, so 99 hits leave the kind at 99 and the next one reaches 100.
        // The hits alternate between the two copies, so the total only comes out if the wear is
        // kept for the kind and not for the copy.
        w.Damage(&Copy("Blade", size_t(hit % 2)), 10 / Copy("Blade").durability);
        const bool broken = hit == 100;
        ASSERT_EQ(Shown("Blade", 0), !broken) << "after hit " << hit;
        ASSERT_EQ(Shown("Blade", 1), !broken) << "after hit " << hit;
    }
    EXPECT_FLOAT_EQ(Kind("Blade").weaponDamaged, 100);
    EXPECT_EQ(Kind("Ram").weaponDamaged, 0) << "kinds wear apart";
    EXPECT_EQ(w.hits(), 100);
}

TEST_F(Loadout, ADamageCallForACopyOfNoKindChangesNothing) {
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    QX_Weapon& stray = Copy("Blade");
    const std::string own = stray.weaponName;
    // A copy is matched to its kind by this name, so another vehicle's name turns it into a stray.
    // Its own name is put back after the call.
    stray.weaponName = "Vehicle_Other_Blade";
    w.Damage(&stray, 50);
    stray.weaponName = own;
    EXPECT_EQ(Kind("Blade").weaponDamaged, 0);
    EXPECT_EQ(Kind("Ram").weaponDamaged, 0);
}

TEST_F(Loadout, StoredWearAtTheMaximumIsHiddenByCheckWeaponsButNotByLoadStats) {
    struct Case {
        float stored;
        bool shownAfterLoad, shownAfterCheck;
    };
    // The two limits differ: loading hides a kind only above 100, CheckWeapons already at 100. So
    // 99.9 passes both, 100 is shown until the check, and 100.5 is hidden by loading.
    const Case cases[] = {{99.9f, true, true}, {100, true, false}, {100.5f, false, false}};
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    for (const Case& c : cases) {
        // Switching the car off saves the wear it holds, so the test value has to be stored after
        // this and before the car is switched on, which loads it.
        car->gameObject().SetActive(false);
        rt::Prefs::SetFloat(*engine, Key("Blade_Damage"), c.stored);
        // The case before may have left the copies hidden. Shown by hand, they can only be hidden
        // afterwards by the load itself.
        for (auto& copy : Kind("Blade").spawnedWeapons) copy->gameObject().SetActive(true);
        car->gameObject().SetActive(true);  // LoadStats
        EXPECT_EQ(Shown("Blade"), c.shownAfterLoad) << c.stored;
        w.CheckWeapons();
        EXPECT_EQ(Shown("Blade"), c.shownAfterCheck) << c.stored;
        EXPECT_EQ(Shown("Blade", 1), c.shownAfterCheck) << c.stored;
    }
}

TEST_F(Loadout, AStartingVehicleWithStoredWearAtTheMaximumKeepsTheKindHidden) {
    Own("Blade");
    rt::Prefs::SetFloat(*engine, Key("Blade_Damage"), 100);
    SpawnCar();
    // The flag tells that the kind is owned, not that it can be seen: here it is owned and hidden.
    EXPECT_TRUE(Kind("Blade").weaponEnabled);
    EXPECT_FALSE(Shown("Blade"));
}

TEST_F(Loadout, SaveStatsWritesTheWearOfEveryKindOwnedOrNot) {
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    // Spawning alone writes no wear, so the key found further down comes from the save.
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Ram_Damage")));
    w.Damage(&Copy("Blade"), 3);
    car->gameObject().SetActive(false);
    // The default of -1 tells a missing key from a stored 0, which matters for the Ram below.
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, Key("Blade_Damage"), -1), 3);
    EXPECT_TRUE(rt::Prefs::HasKey(*engine, Key("Ram_Damage"))) << "not owned, still written";
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, Key("Ram_Damage"), -1), 0);
}

TEST_F(Loadout, WearSurvivesTheSceneEndingAndComesBackWithTheNextVehicle) {
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    w.Damage(&Copy("Blade"), 42);
    LoadScene("Level_Wave01");  // the arena ends: the loadout saves
    // Lets the change of scene take place, so the old loadout has saved before the store is read.
    Run(0.04);
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, Key("Blade_Damage")), 42);
    // Spawns a new car, whose loadout has nothing but the store to take the 42 from.
    SpawnCar();
    EXPECT_FLOAT_EQ(Kind("Blade").weaponDamaged, 42);
}

TEST_F(Loadout, DetachingKeepsTheWearSoABrokenKindBoughtAgainStaysHiddenUntilRepaired) {
    Own("Blade");
    QX_Weapons& w = SpawnCar();
    w.Damage(&Copy("Blade"), 30);
    // Removes the ownership key and hides the copies but leaves the wear, so selling and buying
    // again is no free repair.
    w.DetachWeapon("Blade");
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Blade")));
    EXPECT_FALSE(Kind("Blade").weaponEnabled);
    EXPECT_FALSE(Shown("Blade"));
    Own("Blade");
    w.CheckWeapons();
    EXPECT_TRUE(Shown("Blade"));
    EXPECT_FLOAT_EQ(Kind("Blade").weaponDamaged, 30) << "bought again with its old wear";

    // 30 from before plus 70 reaches the maximum of 100.
    w.Damage(&Copy("Blade"), 70);  // broken
    w.DetachWeapon("Blade");
    Own("Blade");
    w.CheckWeapons();
    EXPECT_FALSE(Shown("Blade")) << "a broken kind bought again stays hidden";
    QX_API::AddCurrency(1000);
    // Clears the wear and takes the coins but leaves the copies hidden until the next
    // CheckWeapons.
    ASSERT_TRUE(Kind("Blade").Repair(*engine));
    EXPECT_FALSE(Shown("Blade")) << "a repair shows nothing by itself";
    w.CheckWeapons();
    EXPECT_TRUE(Shown("Blade") && Shown("Blade", 1));
}

TEST_F(Loadout, RepairCostsThePriceTimesTheShareWornRoundedDown) {
    struct Case {
        int price;
        float wear, maxHP;
        int cost;
    };
    // 1000 * 25 / 100 is 250, and 999 * 50 / 100 is 499.5, cut to 499. Wear of 150 out of 100
    // counts as fully worn and costs 1000, not 1500. The last row shows that the share is taken of
    // the kind's own maximum: 10 of 40 is a quarter of 800.
    const Case cases[] = {{1000, 25, 100, 250}, {999, 50, 100, 499}, {1000, 150, 100, 1000},
                          {1000, 0, 100, 0},    {800, 10, 40, 200}};
    for (const Case& c : cases) {
        QX_WeaponData kind;
        kind.weaponPrice = c.price;
        kind.weaponDamaged = c.wear;
        kind.weaponMaxHP = c.maxHP;
        EXPECT_EQ(kind.RepairCost(), c.cost) << c.price << " " << c.wear << "/" << c.maxHP;
    }
}

TEST_F(Loadout, ARepairPaysAndStoresTheClearedWearTogetherOrDoesNothing) {
    struct Case {
        int balance;
        bool repaired;
        int after;
    };
    // The Ram is priced 600: wear 50 of 100 costs 300.
    const Case cases[] = {{299, false, 299}, {300, true, 0}, {1000, true, 700}};
    // The Ram is not owned in this test; wear and repair work on it all the same.
    QX_Weapons& w = SpawnCar();
    for (const Case& c : cases) {
        rt::Prefs::SetInt(*engine, "Currency", c.balance);
        // A refused repair leaves its 50 behind. Without this reset the next case would start at
        // 100 and cost 600.
        Kind("Ram").weaponDamaged = 0;
        w.Damage(&Copy("Ram"), 50);
        // Puts the 50 into the store first, so the last check can tell whether Repair itself wrote
        // the cleared wear.
        w.SaveStats();
        // With 299 coins the price of 300 is missed by one, and neither coins nor wear may change;
        // 300 leaves 0 and 1000 leaves 700.
        EXPECT_EQ(Kind("Ram").Repair(*engine), c.repaired) << c.balance;
        EXPECT_EQ(QX_API::GetCurrency(), c.after) << c.balance;
        EXPECT_FLOAT_EQ(Kind("Ram").weaponDamaged, c.repaired ? 0 : 50) << c.balance;
        EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, Key("Ram_Damage")), c.repaired ? 0 : 50)
            << "the store agrees with the coins at once";
    }
}

}  // namespace
}  // namespace game::test
