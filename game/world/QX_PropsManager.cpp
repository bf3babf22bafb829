#include "game/world/QX_PropsManager.h"

#include <algorithm>

#include "game/world/QX_BoundsExtension.h"
#include "game/world/QX_Prop.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/physics/BoxCollider.h"

RT_REFLECT(QX_PropData) {
    t.Field("prop", &QX_PropData::prop);
    t.Field("amount", &QX_PropData::amount);
}

RT_REFLECT(QX_PropsManager) {
    t.Field("spawnableAreas", &QX_PropsManager::spawnableAreas);
    t.Field("props", &QX_PropsManager::props);
    t.Field("spawnedProps", &QX_PropsManager::spawnedProps);
    t.Field("totalProps", &QX_PropsManager::totalProps);
}

void QX_PropsManager::Start() {
    const bool anyListed = std::any_of(props.begin(), props.end(), [](const QX_PropData& p) { return p.amount > 0; });
    if (anyListed && Areas().empty()) {
        // Every copy needs an area to be drawn in: place none rather than pile them up.
        rt::log::Error("QX_PropsManager on {} has props to place but no placement area; no prop is placed",
                       gameObject().Path());
        return;
    }
    for (const QX_PropData& entry : props)
        for (int i = 0; i < entry.amount; ++i) Place(*entry.prop);
}

void QX_PropsManager::Place(QX_Prop& original) {
    rt::Engine& engine = this->engine();
    const rt::Transform& from = original.transform();
    QX_Prop* copy = Instantiate(original, from.position(), from.rotation());
    spawnedProps.emplace_back(copy);
    rt::Transform& tf = copy->transform();

    const rt::Vec3 position = GetRandomPosition();
    const float angle = engine.random().Range(copy->minRotation, copy->maxRotation);

    // Turn the copy about the vertical axis through its own position while moving
    // it: hang it under a pivot at its position, move and turn the pivot, let go.
    rt::GameObject* pivot = engine.CreateObject("SpawnedPropParent", tf.gameObject().scene());
    pivot->transform().SetPosition(tf.position());
    tf.SetParent(&pivot->transform(), true);
    pivot->transform().SetPositionAndRotation(position, rt::math::AngleAxis(angle, rt::math::Up));
    tf.SetParent(nullptr, true);
    engine.Destroy(pivot);
    rt::Vec3 placed = tf.position();
    placed.y = from.position().y;
    tf.SetPosition(placed);

    ++totalProps;
    if (CheckIfClipping(copy->triggerCollider.Get())) copy->gameObject().SetActive(false);
    // Removed at the end of the frame, so the boxes of every copy placed in this
    // pass still count for the copies after it.
    if (copy->triggerCollider) engine.Destroy(copy->triggerCollider.Get());
}

std::vector<rt::BoxCollider*> QX_PropsManager::Areas() const {
    std::vector<rt::BoxCollider*> areas;
    for (const auto& a : spawnableAreas)
        if (a) areas.push_back(a.Get());
    return areas;
}

rt::Vec3 QX_PropsManager::GetRandomPosition() {
    const std::vector<rt::BoxCollider*> areas = Areas();
    const int index = engine().random().Range(0, int(areas.size()));
    const rt::Bounds bounds = areas.at(size_t(index))->bounds();
    const float x = engine().random().Range(bounds.min().x, bounds.max().x);
    const float z = engine().random().Range(bounds.min().z, bounds.max().z);
    return {x, 0, z};
}

bool QX_PropsManager::CheckIfClipping(rt::BoxCollider* propBound) const {
    if (!propBound) return false;
    const rt::Bounds own = propBound->bounds();
    for (const rt::Ref<QX_Prop>& other : spawnedProps) {
        if (!other || propBound->transform().IsChildOf(other->transform())) continue;
        if (!other->gameObject().activeInHierarchy()) continue;  // hidden copies hide nothing
        // A prop without a placement box has nothing to be touched by.
        const rt::BoxCollider* box = other->triggerCollider.Get();
        if (!box) continue;
        if (QX_BoundsExtension::ContainBounds(propBound->transform(), own, box->bounds())) return true;
    }
    return false;
}
