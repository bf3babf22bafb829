// The weapons every vehicle ships with, checked in the arena they fight in.
#include <gtest/gtest.h>

#include <set>

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "game/weapons/QX_Weapon.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

using Content = GameTest;

// Reads the vehicle templates straight from the table without spawning them, so a failure points
// at the content and names the vehicle and the kind.
TEST_F(Content, EveryVehicleCarriesTwoToFourDistinctWeaponKinds) {
    for (auto& entry : QX_PlayerVehicles::Instance()->playerVehicles) {
        const std::string vehicle = entry.vehicle->gameObject().name;
        const QX_Weapons* loadout = entry.vehicle->GetComponent<QX_Weapons>();
        // Fatal, because the loadout is dereferenced on the next lines.
        ASSERT_NE(loadout, nullptr) << vehicle;
        EXPECT_GE(loadout->weapons.size(), 2u) << vehicle;
        EXPECT_LE(loadout->weapons.size(), 4u) << vehicle;
        // Sets drop duplicates, so a set smaller than the weapon list means that two kinds share a
        // template or a name. A shared name would also share its preference key, and with it the
        // ownership, since the key is made of the vehicle's and the kind's name.
        std::set<const rt::GameObject*> templates;
        std::set<std::string> names;
        for (const QX_WeaponData& kind : loadout->weapons) {
            const std::string what = vehicle + " " + kind.weaponName;
            // Fatal for the same reason: the template is dereferenced right after.
            ASSERT_TRUE(kind.weaponTemplate) << what;
            rt::GameObject& t = kind.weaponTemplate->gameObject();
            templates.insert(&t);
            names.insert(kind.weaponName);
            EXPECT_FALSE(kind.weaponLocation.empty()) << what << " has mount points";
            for (const WeaponLocation& mount : kind.weaponLocation) EXPECT_TRUE(mount.location) << what;
            EXPECT_GE(kind.weaponPrice, 100) << what;
            EXPECT_LE(kind.weaponPrice, 5000) << what;
            EXPECT_GT(kind.damage, 0) << what;
            // The wear of a hit is divided by the durability, so 0 must not occur.
            EXPECT_GT(kind.durability, 0) << what;
            // Looks at the template's own object and not at its children; the arena test below
            // takes the collider from the same place.
            EXPECT_FALSE(t.GetComponents<rt::Collider>().empty()) << what << ": its colliders sit on its own object";
            EXPECT_FALSE(t.GetComponentsInChildren<rt::MeshRenderer>(true).empty()) << what << " is visible";
            EXPECT_TRUE(kind.weaponTemplate->particles) << what << " has sparks, dust or fire";
            const std::string& hit = kind.weaponTemplate->hitSound;
            // The empty name is ruled out first, then the clip has to deliver data, so a misspelt
            // file name fails here and not silently in play.
            EXPECT_TRUE(!hit.empty() && rt::AudioClip(hit).data(*engine)) << what << ": hit sound \"" << hit << "\"";
            // A running sound is optional, but a source that exists must have a clip that loads.
            if (const rt::AudioSource* loop = t.GetComponent<rt::AudioSource>()) {
                EXPECT_TRUE(loop->clip.data(*engine)) << what << ": " << loop->clip.name();
            }
        }
        EXPECT_EQ(templates.size(), loadout->weapons.size()) << vehicle << ": each kind its own template";
        EXPECT_EQ(names.size(), loadout->weapons.size()) << vehicle;
    }
}

TEST_F(Content, WeaponsMeetZombiesButNeverTheirOwnVehicle) {
    const rt::Project& p = engine->project();
    const QX_Settings& s = *QX_Settings::Instance();
    const int weapon = p.NameToLayer(s.weaponLayer);
    // Stops on a layer name the project does not know, before the number is used to ask about
    // collisions.
    ASSERT_GE(weapon, 0);
    EXPECT_TRUE(p.LayersCollide(weapon, p.NameToLayer(s.enemyLayer)));
    EXPECT_FALSE(p.LayersCollide(weapon, p.NameToLayer(s.wheelColliderLayer)));
    // Covers the colliders throughout each vehicle, not just those of its root. A mounted weapon
    // sits close to the body, so a colliding pair could push the car or set off the weapon against
    // it.
    for (auto& entry : QX_PlayerVehicles::Instance()->playerVehicles)
        for (const rt::Collider* c : entry.vehicle->gameObject().GetComponentsInChildren<rt::Collider>(true))
            EXPECT_FALSE(p.LayersCollide(weapon, c->gameObject().layer))
                << entry.vehicle->gameObject().name << "/" << c->gameObject().name;
}

// Each vehicle in turn, every kind owned: standing, its weapons leave it at rest;
// a zombie put against each copy is hit by it.
TEST_F(Content, EveryMountedCopyHitsAZombieItTouches) {
    auto& vehicles = QX_PlayerVehicles::Instance()->playerVehicles;
    for (size_t v = 0; v < vehicles.size(); ++v) {
        const std::string name = vehicles[v].vehicle->gameObject().name;
        // Ownership and the chosen vehicle are stored before the level loads, because the spawn
        // reads them.
        for (const QX_WeaponData& kind : vehicles[v].vehicle->GetComponent<QX_Weapons>()->weapons)
            rt::Prefs::SetInt(*engine, name + "_" + kind.weaponName, 1);
        rt::Prefs::SetInt(*engine, "SelectedPlayerVehicleIndex", int(v));
        LoadScene("Level_Wave01");
        // Gives the car time to settle on the ground before its speed is measured.
        Run(1.5);
        QX_PlayerManager* car = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
        ASSERT_NE(car, nullptr);
        EXPECT_LT(glm::length(car->rigid->velocity()), 0.2f) << name << " rests with its weapons on";
        EXPECT_EQ(car->hp, vehicles[v].vehicle->hp) << name << " is not hurt by its own weapons";
        QX_Weapons& loadout = *car->GetComponent<QX_Weapons>();
        // With the player component switched off, the speed set by hand stands while the car
        // itself stays where it is. 15 is above the 10 km/h that weapons attacking on the move
        // wait for.
        car->SetEnabled(false);
        car->speed = 15;  // on the move, below the zombies' own ramming speed
        for (QX_WeaponData& kind : loadout.weapons)
            for (size_t i = 0; i < kind.spawnedWeapons.size(); ++i) {
                QX_Weapon& copy = *kind.spawnedWeapons[i];
                ASSERT_TRUE(copy.gameObject().activeInHierarchy()) << name << " " << kind.weaponName;
                // The centre of the collider's world bounds, lowered to the ground, puts the
                // zombie against this copy wherever it is mounted.
                const rt::Vec3 at = copy.GetComponent<rt::Collider>()->bounds().center;
                rt::GameObject* z = engine->Instantiate(engine->templates().Get("Zombie_Walker"), rt::Vec3(at.x, 0, at.z),
                                                    rt::Quat{1, 0, 0, 0});
                QX_Enemy& enemy = *z->GetComponent<QX_Enemy>();
                // It must neither walk out of reach nor die from the hits, or the copy might not
                // be measured properly.
                enemy.moveSpeed = 0;
                enemy.hp = 10000;
                const int before = loadout.hits();
                Run(0.3);
                // Only a rise is asked for, not exactly one hit, since a neighbouring copy may
                // reach the same zombie.
                EXPECT_GT(loadout.hits(), before) << name << " " << kind.weaponName << " copy " << i;
                EXPECT_LT(enemy.hp, 10000) << name << " " << kind.weaponName << " copy " << i;
                engine->Destroy(z);
                // Lets the pause after the hit run out, so that a copy which also touched this
                // zombie is ready for its own turn.
                Run(1.1);
            }
    }
}

}  // namespace
}  // namespace game::test
