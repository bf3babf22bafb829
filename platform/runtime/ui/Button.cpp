#include "platform/runtime/ui/Button.h"

#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Button) {
    t.Field("onClick", &Button::onClick);
    t.Method("Press", &Button::Press);
    t.Method("InvokeClick", &Button::InvokeClick);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    InvokeClick();
    return true;
}

void Button::InvokeClick() {
    // A listener that throws (an empty reference) ends that click only.
    engine().Guard(&gameObject(), "onClick", [&] { onClick.Invoke(engine()); });
}

}  // namespace rt
