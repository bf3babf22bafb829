// A fixture for the weapons: wave 1's arena (ground, session, the spawned Scout at
// the spawn point), its props cleared, and a test car built from Vehicle_Test with
// a loadout of two kinds: "Blade", a trigger volume on each side that also hits
// while standing, and "Ram", a solid bar on the front that hits on the move only.
// Zombies are real Zombie_Walker copies, held still.
#pragma once

#include <string>

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_PlayerManager.h"
#include "game/weapons/QX_Weapon.h"
#include "game/weapons/QX_Weapons.h"
#include "tests/game/GameTest.h"

namespace game::test {

class WeaponWorld : public GameTest {
public:
    static constexpr const char* kCar = "Vehicle_WeaponTest";

protected:
    void SetUp() override;

    // Spawns the test car through the vehicle controller, lets it start, and
    // returns its loadout. Keys stored before the call are what it loads.
    QX_Weapons& SpawnCar();
    // Owns a kind of the test car in the store.
    void Own(const std::string& weaponName);
    // A still zombie at `offset` from the car's root, in the car's frame.
    QX_Enemy& Zombie(rt::Vec3 offset, float hp = 1000);
    // Holds the car's measured speed at `kmh` (the car stands still in the world).
    void HoldSpeed(float kmh);

    QX_WeaponData& Kind(const std::string& weaponName) { return *loadout->Find(weaponName); }
    QX_Weapon& Copy(const std::string& weaponName, size_t index = 0) {
        return *Kind(weaponName).spawnedWeapons.at(index);
    }
    bool Shown(const std::string& weaponName, size_t index = 0) {
        return Copy(weaponName, index).gameObject().activeSelf();
    }

    QX_Weapons* loadout = nullptr;
    QX_PlayerManager* car = nullptr;
};

}  // namespace game::test
