#include "game/enemies/Types.h"

#include "game/enemies/HitFlash.h"
#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_ThrowedObject.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/enemies/QX_ZombieAnimator.h"

namespace game {
void RegisterEnemyTypes() {
    QX_EnemyData::StaticType();
    QX_WaveManager::StaticType();
    QX_Enemy::StaticType();
    QX_ThrowedObject::StaticType();
    QX_ZombieAnimator::StaticType();
    HitFlash::StaticType();
}
}  // namespace game
