/*
 * Ties the weapon copies on a vehicle to ownership and wear in the store. Ownership is read from
 * the store whenever copies are checked, while wear is counted in memory per kind and written back
 * by SaveStats. Copies report hits through Damage, and a kind's copies are shown or hidden
 * together.
 */
#include "game/weapons/QX_Weapons.h"

#include "game/weapons/QX_Weapon.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"

RT_REFLECT(QX_Weapons) {
    t.Field("weapons", &QX_Weapons::weapons);
    t.Method("Spawn", &QX_Weapons::Spawn);
    t.Method("CheckWeapons", &QX_Weapons::CheckWeapons);
    t.Method("DetachWeapon", &QX_Weapons::DetachWeapon);
    t.Method("LoadStats", &QX_Weapons::LoadStats);
    t.Method("SaveStats", &QX_Weapons::SaveStats);
}

// An object named Truck with a kind named Saw gives Truck_Saw. Renaming either one loses touch
// with the stored ownership and wear.
std::string QX_Weapons::KeyOf(const QX_WeaponData& kind) const { return gameObject().name + "_" + kind.weaponName; }

// With duplicate names the first kind wins. The pointer leads into the weapons vector, so it must
// not be kept while that vector changes size.
QX_WeaponData* QX_Weapons::Find(const std::string& weaponName) {
    for (QX_WeaponData& kind : weapons)
        if (kind.weaponName == weaponName) return &kind;
    return nullptr;
}

void QX_Weapons::OnEnable() { LoadStats(); }

void QX_Weapons::Start() {
    Spawn();
    CheckWeapons();
}

void QX_Weapons::OnDisable() { SaveStats(); }

void QX_Weapons::ShowCopies(QX_WeaponData& kind, bool show) {
    for (rt::Ref<QX_Weapon>& copy : kind.spawnedWeapons)
        if (copy) copy->gameObject().SetActive(show);
}

void QX_Weapons::Spawn() {
    // Spawn can also be called through reflection; without this guard a second call would double
    // the copies on each mount point.
    if (spawned) return;
    spawned = true;
    for (QX_WeaponData& kind : weapons) {
        const std::string key = KeyOf(kind);
        for (const WeaponLocation& mount : kind.weaponLocation) {
            rt::Transform* attachment = mount.parent ? &mount.parent->transform() : nullptr;
            if (!attachment) {
                rt::VehicleController* controller = GetComponentInParent<rt::VehicleController>(true);
                if (!controller)
                    throw std::runtime_error(fmt::format("weapon {} of {} has a mount point without a parent, and "
                                                         "the vehicle has no vehicle controller to give its chassis",
                                                         kind.weaponName, gameObject().name));
                attachment = &controller->chassisObject().transform();
            }
            rt::Transform& at = mount.location->transform();
            QX_Weapon* copy = Instantiate(*kind.weaponTemplate, at.position(), at.rotation(), attachment);
            copy->transform().SetLocalScale(at.localScale());
            // Holds the full key, not the plain kind name, because Damage compares it with KeyOf
            // to find the kind.
            copy->weaponName = key;
            copy->hp = kind.weaponMaxHP;
            copy->durability = kind.durability;
            copy->attack = kind.damage;
            copy->attackOnMove = kind.damageOnMove;
            kind.weaponEnabled = rt::Prefs::HasKey(engine(), key);
            // Stays hidden until CheckWeapons has looked at both ownership and wear.
            copy->gameObject().SetActive(false);
            kind.spawnedWeapons.emplace_back(copy);
        }
    }
}

void QX_Weapons::CheckWeapons() {
    for (QX_WeaponData& kind : weapons) {
        kind.weaponEnabled = rt::Prefs::HasKey(engine(), KeyOf(kind));
        ShowCopies(kind, kind.weaponEnabled && kind.weaponDamaged < kind.weaponMaxHP);
    }
}

void QX_Weapons::DetachWeapon(const std::string& weaponName) {
    rt::Prefs::DeleteKey(engine(), gameObject().name + "_" + weaponName);
    // Refreshes at once, so the copies of the kind given up disappear without waiting for another
    // check.
    CheckWeapons();
}

// With a durability of 10 a hit brings 1 wear, so a kind with a maximum of 100 hides its copies on
// the 100th hit.
void QX_Weapons::Damage(QX_Weapon* weapon, float damage) {
    ++hitCount;
    for (QX_WeaponData& kind : weapons) {
        if (KeyOf(kind) != weapon->weaponName) continue;
        kind.weaponDamaged += damage;
        if (kind.weaponDamaged >= kind.weaponMaxHP) ShowCopies(kind, false);
    }
}

void QX_Weapons::LoadStats() {
    for (QX_WeaponData& kind : weapons) {
        // Must come before the read below, since damageKey is built from it; Repair also needs it
        // to reach the stored wear.
        kind.ownershipKey = KeyOf(kind);
        kind.weaponDamaged = rt::Prefs::GetFloat(engine(), kind.damageKey(), 0);
        if (kind.weaponDamaged > kind.weaponMaxHP) ShowCopies(kind, false);
    }
}

// Writes the wear of unowned kinds too, so a weapon given up and bought again comes back as worn
// as it was.
void QX_Weapons::SaveStats() {
    for (QX_WeaponData& kind : weapons) rt::Prefs::SetFloat(engine(), KeyOf(kind) + "_Damage", kind.weaponDamaged);
}
