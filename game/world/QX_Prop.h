// A prop template's placement settings: the box that the props spawner tests for
// clipping (and removes once everything is placed) and the range of turns about
// the vertical axis that a copy may get.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class BoxCollider;
}

class QX_Prop : public rt::Component {
    RT_TYPE(QX_Prop, rt::Component)
public:
    rt::Ref<rt::BoxCollider> triggerCollider;  // the placement box; gone after the placement pass
    float minRotation = 0;                     // degrees
    float maxRotation = 359.5f;                // degrees
};
