#include "game/presentation/QX_UIPoints.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(QX_UIPoints) {
    t.Field("lifeTime", &QX_UIPoints::lifeTime);
    t.Method("Display", &QX_UIPoints::Display);
}

void QX_UIPoints::Awake() { text = gameObject().GetComponentInChildren<rt::Text>(true); }

void QX_UIPoints::OnEnable() { rt::Destroy(&gameObject(), lifeTime); }

void QX_UIPoints::Display(int points) { text->text = std::to_string(points); }
