/*
 * Asks for the static types of the two weapon records, then the two weapon behaviours.
 */
#include "game/weapons/Types.h"

#include "game/weapons/QX_Weapon.h"
#include "game/weapons/QX_Weapons.h"

namespace game {
void RegisterWeaponTypes() {
    WeaponLocation::StaticType();
    QX_WeaponData::StaticType();
    QX_Weapons::StaticType();
    QX_Weapon::StaticType();
}
}  // namespace game
