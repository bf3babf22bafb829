// Builds without the window backend: the interface runs on a screen size set by hand.
#include "platform/runtime/ui/UiWindowGlue.h"

namespace rt::ui {
std::function<void()> AttachToWindow(Engine&, UiSystem&) { return {}; }
std::function<void()> AttachToWindow(DevOverlay&) { return {}; }
}  // namespace rt::ui
