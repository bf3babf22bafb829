/*
 * Registers callbacks with the current window so that its events and frames drive the interface or
 * the developer overlay, and hands back a function that removes them. The callbacks keep plain
 * pointers and references, so what they capture has to outlive them or be unhooked first. Without
 * a window nothing is registered and the returned function is empty.
 */
#include "platform/runtime/ui/UiWindowGlue.h"

#include <SDL.h>

#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/ui/DevOverlay.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt::ui {

namespace {
// Unhooks what was added, if the window is still the one hooked into.
std::function<void()> Detacher(Window* w, int events, int overlay, int close) {
    return [w, events, overlay, close] {
        if (Window::Get() != w) return;
        w->RemoveEventListener(events);
        w->RemoveOverlay(overlay);
        w->RemoveCloseListener(close);
    };
}
}  // namespace

std::function<void()> AttachToWindow(Engine& engine, UiSystem& ui) {
    Window* w = Window::Get();
    if (!w) return {};
    ui.SetWindowSizeSource([w] { return w->size(); });
    ui.SetWorldToScreen([w, &engine](Vec3 p) -> std::optional<Vec3> {
        const Camera* cam = Camera::main(engine);
        if (!cam) return std::nullopt;
        const Vec3 s = cam->WorldToScreenPoint(p);  // from the bottom-left
        if (s.z <= 0) return std::nullopt;
        // Flips y to count from the top: in a window 1080 high, 200 from the bottom becomes 880.
        return Vec3(s.x, w->size().y - s.y, s.z);
    });
    const int events = w->AddEventListener([&engine, &ui](const SDL_Event& e) {
        // Looked up for each event, so the developer overlay may be absent or added later.
        if (DevOverlay* o = engine.GetSystem<DevOverlay>(); o && o->Captures(e)) return;
        ui.HandleEvent(e);
    });
    const int overlay = w->AddOverlay(100, [&ui, w] {
        const Vec2 size = w->size(), pixels = w->drawableSize();
        // 3840 drawable pixels across a width of 1920 give 2; a zero size gives 1 instead of
        // dividing by zero.
        ui.Draw({size.x > 0 ? pixels.x / size.x : 1, size.y > 0 ? pixels.y / size.y : 1});
    });
    const int close = w->AddCloseListener([&ui] {
        ui.ReleaseGraphics();
        // Both callbacks hold the window pointer, so they are dropped before it goes stale.
        ui.SetWindowSizeSource(nullptr);
        ui.SetWorldToScreen(nullptr);
    });
    return Detacher(w, events, overlay, close);
}

std::function<void()> AttachToWindow(DevOverlay& overlay) {
    Window* w = Window::Get();
    if (!w) return {};
    const int events = w->AddEventListener([&overlay](const SDL_Event& e) { overlay.HandleEvent(e); });
    const int draw = w->AddOverlay(200, [&overlay, w] { overlay.Draw(w->sdl()); });
    const int close = w->AddCloseListener([&overlay] { overlay.ReleaseGraphics(); });
    return Detacher(w, events, draw, close);
}

}  // namespace rt::ui
