// Base of the controls that pointer, touch, keyboard and controller reach: whether
// it reacts, and the graphic it tints to show its state (normal, highlighted under
// the pointer, pressed, selected by keyboard or controller, disabled). The tint
// multiplies the graphic's own colour when drawn (above 1 brightens it); the colour
// itself is untouched. The states differ at a glance: brighter under the pointer,
// darker and sunk when pressed, greyed and faded when disabled.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/ui/Graphic.h"

namespace rt {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Behaviour {
    RT_TYPE(Selectable, Behaviour)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{1.18f, 1.18f, 1.18f, 1};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1};
    Color selectedColor{1.1f, 1.1f, 1.1f, 1};
    Color disabledColor{0.62f, 0.62f, 0.62f, 0.55f};

    // Interactable, enabled on an active object, and no canvas group above forbids it.
    bool IsInteractable() const;

protected:
    void Awake() override;  // the graphic on the same object when none is set
};

}  // namespace rt
