// The weapon loadout of a player vehicle, on its root object: copies every weapon
// kind's template onto its mount points, shows the copies of kinds that the player
// owns and that are not broken, adds up wear per kind and keeps it in the store.
//
// Store keys, with the vehicle name being this object's name (the same in the
// garage and the arena, both spawned from one template):
//   <vehicle>_<weaponName>          int 1 while owned (written by the shop)
//   <vehicle>_<weaponName>_Damage   float, the kind's wear
//
// Order: OnEnable loads the wear (LoadStats), Start makes the copies (Spawn) and
// shows them (CheckWeapons), OnDisable stores the wear (SaveStats). A vehicle
// deactivated and activated again saves and loads again but never spawns twice.
#pragma once

#include <string>
#include <vector>

#include "game/weapons/QX_WeaponData.h"
#include "platform/runtime/core/Component.h"

class QX_Weapons : public rt::Behaviour {
    RT_TYPE(QX_Weapons, rt::Behaviour)
public:
    std::vector<QX_WeaponData> weapons;

    void Spawn();
    void CheckWeapons();
    // Gives the kind up: its ownership key goes, its stored wear stays.
    void DetachWeapon(const std::string& weaponName);
    // Adds wear to the kind of `weapon`; a kind worn to its maximum hides all its copies.
    void Damage(QX_Weapon* weapon, float damage);
    void LoadStats();
    void SaveStats();

    // The kind named `weaponName`, or null.
    QX_WeaponData* Find(const std::string& weaponName);
    // The ownership key of a kind on this vehicle.
    std::string KeyOf(const QX_WeaponData& kind) const;
    // Hits that reached this loadout since it was created (for run summaries).
    int hits() const { return hitCount; }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    static void ShowCopies(QX_WeaponData& kind, bool show);
    bool spawned = false;
    int hitCount = 0;
};
