/*
 * Subscribes an InputSystem to the window's events and hands back the undo; the subscription holds
 * a reference, so the input must outlive it.
 */
#include "platform/runtime/input/InputWindowGlue.h"

#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/render/Window.h"

namespace rt {

std::function<void()> AttachInputToWindow(InputSystem& input) {
    Window* w = Window::Get();
    if (!w) return {};
    input.EnableControllers();
    const int events = w->AddEventListener([&input](const SDL_Event& e) { input.HandleEvent(e); });
    return [w, events] {
        // By now the window may be gone or replaced.
        if (Window::Get() == w) w->RemoveEventListener(events);
    };
}

}  // namespace rt
