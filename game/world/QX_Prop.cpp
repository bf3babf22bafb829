/*
 * Lists the prop's placement box and turn limits for reflection; holds no behaviour.
 */
#include "game/world/QX_Prop.h"

#include "platform/runtime/physics/BoxCollider.h"

RT_REFLECT(QX_Prop) {
    t.Field("triggerCollider", &QX_Prop::triggerCollider);
    t.Field("minRotation", &QX_Prop::minRotation);
    t.Field("maxRotation", &QX_Prop::maxRotation);
}
