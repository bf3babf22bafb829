/*
 * Registration works by calling StaticType on one class after another; the results are dropped,
 * since the call itself is what counts.
 */
#include "game/world/Types.h"

#include "game/world/QX_ExplosionPhysicsForce.h"
#include "game/world/QX_FireLight.h"
#include "game/world/QX_Fragments.h"
#include "game/world/QX_Prop.h"
#include "game/world/QX_PropsManager.h"

namespace game {
void RegisterWorldTypes() {
    QX_Prop::StaticType();
    QX_PropData::StaticType();
    QX_PropsManager::StaticType();
    QX_ExplosionPhysicsForce::StaticType();
    QX_Fragments::StaticType();
    QX_FireLight::StaticType();
}
}  // namespace game
