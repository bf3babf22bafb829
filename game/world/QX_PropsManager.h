// Scatters copies of prop templates over box-shaped areas when the arena starts:
// each copy lands at a random point of a random area, keeps its template's height
// and gets a random turn about the vertical axis. A copy whose placement box
// touches an earlier visible copy is hidden, not moved; there is no retry.
#pragma once

#include <vector>

#include "game/world/QX_PropData.h"
#include "platform/runtime/core/Component.h"

namespace rt {
class BoxCollider;
}

class QX_PropsManager : public rt::Behaviour {
    RT_TYPE(QX_PropsManager, rt::Behaviour)
public:
    std::vector<rt::Ref<rt::BoxCollider>> spawnableAreas;  // only their world bounds are used; they stay
    std::vector<QX_PropData> props;
    std::vector<rt::Ref<QX_Prop>> spawnedProps;  // every copy in creation order, hidden ones too
    int totalProps = 0;                           // copies made, hidden ones too

    // A point (x, 0, z) drawn inside a random area: index, then x, then z.
    rt::Vec3 GetRandomPosition();
    // Whether the origin of `propBound`'s object lands in the placement box of an
    // earlier, visible copy (see QX_BoundsExtension::ContainBounds).
    bool CheckIfClipping(rt::BoxCollider* propBound) const;

protected:
    void Start() override;

private:
    void Place(QX_Prop& original);
    std::vector<rt::BoxCollider*> Areas() const;
};
