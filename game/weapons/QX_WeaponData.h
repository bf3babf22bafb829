// One weapon kind of a vehicle: its price, wear, hit values, the template to copy
// and its mount points. All copies of a kind share one wear value; the loadout
// (QX_Weapons) makes the copies, refreshes ownership and keeps the wear stored.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"

class QX_Weapon;

// A mount point of a weapon kind.
struct WeaponLocation {
    RT_RECORD(WeaponLocation)
    // What the copy hangs on; when unset, the vehicle controller's chassis object.
    rt::Ref<rt::GameObject> parent;
    // Gives the copy's world position and rotation and its local scale.
    rt::Ref<rt::GameObject> location;
};

struct QX_WeaponData {
    RT_RECORD(QX_WeaponData)
    std::string weaponName = "Weapon";  // part of the stored keys and the shop's argument
    bool weaponEnabled = false;         // owned; refreshed from the store, never stored itself
    int weaponPrice = 1000;             // coins; also the base of the repair cost
    float weaponMaxHP = 100;            // wear at which the kind is broken
    float weaponDamaged = 0;            // wear, shared by every copy of the kind
    float durability = 10;              // each hit adds 10 / durability of wear
    float damage = 10;                  // damage of one hit (the copies' attack)
    bool damageOnMove = true;           // the copies only hit while the vehicle moves
    rt::Ref<QX_Weapon> weaponTemplate;
    std::vector<WeaponLocation> weaponLocation;
    // The copies made by Spawn, in mount-point order. Not a design-time setting.
    std::vector<rt::Ref<QX_Weapon>> spawnedWeapons;
    // The kind's ownership key (vehicle name + "_" + weaponName), filled in by the
    // loadout when it loads the wear; Repair stores the cleared wear under it.
    std::string ownershipKey;

    // Pays for clearing the wear: weaponPrice times the share of weaponMaxHP worn,
    // rounded down. With too few coins nothing happens. The coins and the stored
    // wear change together in one store transaction; the copies show again at
    // the next CheckWeapons. True when the repair was paid. The wear is kept in
    // `engine`'s store.
    bool Repair(rt::Engine& engine);
    // What Repair would take now.
    int RepairCost() const;
    // Whether the garage offers the repair: less than a third of weaponMaxHP is left.
    bool RepairOffered() const { return weaponMaxHP - weaponDamaged < weaponMaxHP / 3; }
    std::string damageKey() const { return ownershipKey + "_Damage"; }
};
