// A second placement of an interface object, used instead of its RectTransform's
// while the screen is in a portrait orientation (taller than wide on desktop).
// It is a complete placement: every field counts, with the same meaning and the
// same defaults as RectTransform's. A canvas's objects without one keep their
// placement in both orientations.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/ui/Layout.h"

namespace rt {

class PortraitRect : public Component {
    RT_TYPE(PortraitRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
};

}  // namespace rt
