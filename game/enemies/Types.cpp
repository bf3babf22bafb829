/*
 * Calls StaticType on the enemies' components and records, so that one call to RegisterEnemyTypes
 * covers them all; a new reflected enemy type needs a line of its own here to be included.
 */
#include "game/enemies/Types.h"

#include "game/enemies/HitFlash.h"
#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_ThrowedObject.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/enemies/QX_ZombieAnimator.h"
#include "game/enemies/QX_ZombieLook.h"
#include "game/enemies/QX_BloodPool.h"

namespace game {
void RegisterEnemyTypes() {
    QX_EnemyData::StaticType();
    QX_WaveManager::StaticType();
    QX_Enemy::StaticType();
    QX_ThrowedObject::StaticType();
    QX_ZombieAnimator::StaticType();
    QX_ZombieLookSlot::StaticType();
    QX_ZombieLook::StaticType();
    QX_BloodPool::StaticType();
    HitFlash::StaticType();
}
}  // namespace game
