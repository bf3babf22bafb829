// Base of the controls that pointer, touch, keyboard and controller reach: whether
// it reacts, and the graphic it tints to show its state (normal, highlighted under
// the pointer, pressed, selected by keyboard or controller, disabled). The tint
// multiplies the graphic's own colour when drawn; the colour itself is untouched.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/ui/Graphic.h"

namespace rt {

class Selectable : public Behaviour {
    RT_TYPE(Selectable, Behaviour)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled on an active object, and no canvas group above forbids it.
    bool IsInteractable() const;

protected:
    void Awake() override;  // the graphic on the same object when none is set
};

}  // namespace rt
