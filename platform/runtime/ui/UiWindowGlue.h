// Hooks the interface and the developer overlay into the game window: its events,
// its logical size, the main camera's projection for world-space canvases, and the
// overlay slots (the interface at 100, the developer overlay at 200). Each returns
// how to unhook again, or nothing when there is no window (headless).
#pragma once

#include <functional>

namespace rt {
class Engine;
class UiSystem;
class DevOverlay;
namespace ui {
std::function<void()> AttachToWindow(Engine& engine, UiSystem& ui);
std::function<void()> AttachToWindow(DevOverlay& overlay);
}  // namespace ui
}  // namespace rt
