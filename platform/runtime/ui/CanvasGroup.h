// Settings for a whole branch of the interface: its opacity, whether its controls
// react, and whether it stops pointer hits (a group that does not block lets hits
// through to whatever lies below it).
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {

class CanvasGroup : public Behaviour {
    RT_TYPE(CanvasGroup, Behaviour)
public:
    float alpha = 1;              // multiplies the opacity of everything below
    bool interactable = true;     // false: controls below do not react
    bool blocksRaycasts = true;   // false: graphics below are not hit
    bool ignoreParentGroups = false;
};

}  // namespace rt
