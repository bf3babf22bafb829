#include "game/weapons/QX_WeaponData.h"

#include <algorithm>
#include <cmath>

#include "game/session/QX_API.h"
#include "game/weapons/QX_Weapon.h"
#include "platform/runtime/services/PrefsStore.h"

RT_REFLECT(WeaponLocation) {
    t.Field("parent", &WeaponLocation::parent);
    t.Field("location", &WeaponLocation::location);
}

RT_REFLECT(QX_WeaponData) {
    t.Field("weaponName", &QX_WeaponData::weaponName);
    t.Field("weaponEnabled", &QX_WeaponData::weaponEnabled);
    t.Field("weaponPrice", &QX_WeaponData::weaponPrice);
    t.Field("weaponMaxHP", &QX_WeaponData::weaponMaxHP);
    t.Field("weaponDamaged", &QX_WeaponData::weaponDamaged);
    t.Field("durability", &QX_WeaponData::durability);
    t.Field("damage", &QX_WeaponData::damage);
    t.Field("damageOnMove", &QX_WeaponData::damageOnMove);
    t.Field("weaponTemplate", &QX_WeaponData::weaponTemplate);
    t.Field("weaponLocation", &QX_WeaponData::weaponLocation);
}

int QX_WeaponData::RepairCost() const {
    const float worn = std::clamp(weaponDamaged / weaponMaxHP, 0.0f, 1.0f);
    return int(std::floor(float(weaponPrice) * worn));
}

bool QX_WeaponData::Repair(rt::Engine& engine) {
    const int cost = RepairCost();
    if (QX_API::GetCurrency() < cost) return false;
    if (ownershipKey.empty()) {
        // Not on a loadout yet, so there is no stored wear to clear.
        QX_API::ConsumeCurrency(cost);
        weaponDamaged = 0;
        return true;
    }
    // Paid and cleared together: a crash in between must not charge the player
    // for a weapon that is still worn when the game comes back.
    rt::PrefsTransaction repair(rt::Prefs::Store(engine));
    QX_API::ConsumeCurrency(cost);
    rt::Prefs::SetFloat(engine, damageKey(), 0);
    if (!repair.Commit()) return false;
    weaponDamaged = 0;
    return true;
}
