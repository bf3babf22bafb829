#include "game/presentation/QX_UIPoints.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/CanvasGroup.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(QX_UIPoints) {
    t.Field("lifeTime", &QX_UIPoints::lifeTime);
    t.Field("riseSpeed", &QX_UIPoints::riseSpeed);
    t.Field("fadeTime", &QX_UIPoints::fadeTime);
    t.Field("mergeDistance", &QX_UIPoints::mergeDistance);
    t.Field("damageScale", &QX_UIPoints::damageScale);
    t.Field("damageColor", &QX_UIPoints::damageColor);
    t.Field("scoreColor", &QX_UIPoints::scoreColor);
    t.Field("scoreHeight", &QX_UIPoints::scoreHeight);
    t.Method("Display", &QX_UIPoints::Display);
    t.Method("ShowAsScore", &QX_UIPoints::ShowAsScore);
}

namespace {
// Every label of the engine that has woken and not been destroyed.
struct Labels {
    std::vector<QX_UIPoints*> all;
};
}  // namespace

void QX_UIPoints::Awake() {
    for (rt::Text* t : gameObject().GetComponentsInChildren<rt::Text>(true)) texts.emplace_back(t);
    group = gameObject().GetComponentInChildren<rt::CanvasGroup>(true);
    canvas = gameObject().GetComponentInChildren<rt::Canvas>(true);
    if (canvas) baseScale = canvas->transform().localScale();
    if (!gameObject().IsTemplate()) engine().Registry<Labels>().all.push_back(this);
}

void QX_UIPoints::OnEnable() {
    origin = transform().position();
    Destroy(&gameObject(), lifeTime);
}

void QX_UIPoints::OnDestroy() { std::erase(engine().Registry<Labels>().all, this); }

void QX_UIPoints::ShowAsScore() {
    score = true;
    if (displayed) Restyle();
}

void QX_UIPoints::Display(int points) {
    shown = points;
    if (!displayed) {
        displayed = true;
        if (QX_UIPoints* older = Overlapping()) Absorb(*older);
    }
    Restyle();
}

// A living, shown label of the same kind and sign that this one would cover: any
// score label (there is one vehicle), or the nearest damage label within reach.
QX_UIPoints* QX_UIPoints::Overlapping() const {
    QX_UIPoints* best = nullptr;
    float bestDistance = mergeDistance;
    for (QX_UIPoints* other : engine().Registry<Labels>().all) {
        if (other == this || !other->displayed || other->absorbed || other->score != score) continue;
        if ((other->shown < 0) != (shown < 0)) continue;  // a loss is never netted against a gain
        if (other->gameObject().IsPendingDestroy() || !other->isActiveAndEnabled()) continue;
        const rt::Vec3 d = other->origin - origin;
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        if (score) return other;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = other;
        }
    }
    return best;
}

// Takes over `older`: shows the sum, swells a little and lets the older one go.
void QX_UIPoints::Absorb(QX_UIPoints& older) {
    shown += older.shown;
    pop = 1;
    older.absorbed = true;
    older.gameObject().SetActive(false);
    Destroy(&older.gameObject());
}

void QX_UIPoints::Restyle() {
    const std::string value = score && shown > 0 ? "+" + std::to_string(shown) : std::to_string(shown);
    for (auto& t : texts)
        if (t) t->text = value;
    if (!texts.empty() && texts.back()) texts.back()->color = score ? scoreColor : damageColor;
    Place();
}

// Rises from its spot, fades at the end of its life and settles after a swell.
void QX_UIPoints::Update() {
    const float dt = engine().time().delta();
    age += dt;
    pop = std::max(0.0f, pop - 6 * dt);
    Place();
}

void QX_UIPoints::Place() {
    const float start = score ? scoreHeight : 0;
    transform().SetPosition(origin + rt::math::Up * (start + riseSpeed * age));
    if (group) group->alpha = fadeTime > 0 ? std::clamp((lifeTime - age) / fadeTime, 0.0f, 1.0f) : 1.0f;
    if (canvas) canvas->transform().SetLocalScale(baseScale * ((score ? 1 : damageScale) * (1 + 0.35f * pop)));
}
