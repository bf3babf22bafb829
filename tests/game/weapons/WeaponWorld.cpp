/*
 * Builds the weapon fixture's world from JSON templates, then spawns copies from them. SetUp loads
 * the arena and registers two weapon templates and a car that refers to them by name. A test
 * stores ownership with Own, then calls SpawnCar, which sets `car` and `loadout`. Zombie and
 * HoldSpeed work on that `car`, so they must come after SpawnCar.
 */
#include "tests/game/weapons/WeaponWorld.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"

namespace game::test {

namespace {
constexpr rt::Vec3 kCarAt{30, 0, -30};

// The "particles" entry matches the name of the child below, and "Deep" adds a further level under
// it. `trigger` chooses between an overlap volume and a solid collider.
rt::Json WeaponTemplate(const char* name, bool trigger, rt::Vec3 size) {
    rt::Json w = {{"name", name},
                  {"components",
                   {{{"type", "QX_Weapon"}, {"particles", "Sparks"}},
                    {{"type", "BoxCollider"}, {"isTrigger", trigger}, {"size", {size.x, size.y, size.z}}}}},
                  {"children",
                   {{{"name", "Sparks"}, {"components", {{{"type", "ParticleSystem"}}}},
                     {"children", {{{"name", "Deep"}}}}}}}};
    return w;
}
}  // namespace

void WeaponWorld::SetUp() {
    LoadScene("Level_Wave01");
    Run(0.04);
    if (rt::GameObject* props = Find("Props")) engine->Destroy(props);
    auto& templates = engine->templates();
    templates.Add("Weapon_TestBlade", WeaponTemplate("Weapon_TestBlade", true, {1, 1.5f, 1.2f}), "test");
    templates.Add("Weapon_TestRam", WeaponTemplate("Weapon_TestRam", false, {1.8f, 0.5f, 0.3f}), "test");
    rt::Json car = rt::ReadJsonFile(std::filesystem::path(DEADAXLE_ASSETS_DIR) / "templates/Vehicle_Test.json");
    // The new name is also the prefix of the ownership keys, so it must stay the same kCar that
    // Own uses.
    car["name"] = kCar;
    car["components"].push_back({{"type", "QX_PlayerManager"}});
    // Blade gives no price, damage or durability and so runs on the defaults of its class; Ram
    // sets all three, but leaves damageOnMove at its default.
    car["components"].push_back(
        {{"type", "QX_Weapons"},
         {"weapons",
          {{{"weaponName", "Blade"},
            {"damageOnMove", false},
            {"weaponTemplate", {{"template", "Weapon_TestBlade"}}},
            {"weaponLocation", {{{"location", "Mounts/Left"}}, {{"location", "Mounts/Right"}}}}},
           {{"weaponName", "Ram"},
            {"weaponPrice", 600},
            {"damage", 25},
            {"durability", 5},
            {"weaponTemplate", {{"template", "Weapon_TestRam"}}},
            {"weaponLocation", {{{"parent", "Body"}, {"location", "Mounts/Front"}}}}}}}});
    // The names must match the "location" paths above. Left and Right mirror each other at x -1.5
    // and 1.5, Right turned by 180 degrees; Front is the one scaled mount.
    car["children"].push_back(
        {{"name", "Mounts"},
         {"children",
          {{{"name", "Left"}, {"position", {-1.5, 0.9, 0}}},
           {{"name", "Right"}, {"position", {1.5, 0.9, 0}}, {"rotation", {0, 180, 0}}},
           {{"name", "Front"}, {"position", {0, 0.6, 2.35}}, {"scale", {1, 1, 2}}}}}});
    templates.Add(kCar, car, "test");
}

// A second call points `car` and `loadout` at the newer car, and with them Zombie, HoldSpeed and
// Kind.
QX_Weapons& WeaponWorld::SpawnCar() {
    auto& original = *engine->templates().Get(kCar).GetComponent<rt::VehicleController>();
    rt::VehicleController* spawned =
        rt::VehicleController::Spawn(original, kCarAt, rt::Quat{1, 0, 0, 0}, false, false, false);
    car = spawned->GetComponent<QX_PlayerManager>();
    loadout = spawned->GetComponent<QX_Weapons>();
    Run(0.5);  // started, settled on its wheels
    return *loadout;
}

// For "Ram" this sets Vehicle_WeaponTest_Ram to 1.
void WeaponWorld::Own(const std::string& weaponName) { rt::Prefs::SetInt(*engine, std::string(kCar) + "_" + weaponName, 1); }

QX_Enemy& WeaponWorld::Zombie(rt::Vec3 offset, float hp) {
    // Only x and z of the transformed point are used, the height is set to 0. With the car
    // unturned at (30, 0, -30), an offset of (0, 0, 3) puts the zombie at (30, 0, -27).
    const rt::Vec3 at = car->transform().TransformPoint(offset);
    rt::GameObject* z = engine->Instantiate(engine->templates().Get("Zombie_Walker"), rt::Vec3(at.x, 0, at.z),
                                        rt::Quat{1, 0, 0, 0});
    QX_Enemy& enemy = *z->GetComponent<QX_Enemy>();
    enemy.moveSpeed = 0;
    enemy.rotateSpeed = 0;
    enemy.hp = hp;
    return enemy;
}

void WeaponWorld::HoldSpeed(float kmh) {
    car->SetEnabled(false);  // its own measurement would overwrite the held value
    car->speed = kmh;
}

}  // namespace game::test
