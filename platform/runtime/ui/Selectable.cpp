/*
 * Decides whether a control reacts, from its own flags and the canvas groups met while climbing
 * its parents, and picks a graphic to tint at Awake.
 */
#include "platform/runtime/ui/Selectable.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/CanvasGroup.h"

namespace rt {

RT_REFLECT(Selectable) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("selectedColor", &Selectable::selectedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the control's own object, so a group beside it counts too.
    for (Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            // Noted rather than acted on at once, so the other groups on this object can still
            // forbid it.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

}  // namespace rt
