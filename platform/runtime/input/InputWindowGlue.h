// Hooks the input system into the game window: every SDL event the window polls
// reaches InputSystem::HandleEvent, and game controllers are opened. Returns how to
// unhook again, or nothing when there is no window (headless runs set inputs from
// scripts and the autopilot instead).
#pragma once

#include <functional>

namespace rt {
class InputSystem;
std::function<void()> AttachInputToWindow(InputSystem& input);
}  // namespace rt
