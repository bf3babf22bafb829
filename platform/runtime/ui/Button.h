// A push button. A click (pointer released over the button it went down on, a tap,
// or submit while selected) runs onClick when the button is interactable:
// design-time calls from the scene first, then listeners added from code.
#pragma once

#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/ui/Selectable.h"

namespace rt {

class Button : public Selectable {
    RT_TYPE(Button, Selectable)
public:
    HookEvent onClick;

    // What a click does: onClick when interactable. True when it ran.
    bool Press();
    // Runs the click handlers directly, whether or not the button is interactable
    // (shortcuts, scripted presses).
    void InvokeClick();
};

}  // namespace rt
