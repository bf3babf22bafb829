// Application services that need the platform: the build's version, opening links
// in the desktop's handler, and the screen orientation's names and rules. The state
// itself is the engine's ApplicationFacts (core); the window (render) turns its events
// into pause, resume and orientation and paces frames to the target frame rate.
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/core/Application.h"

namespace rt {

// The version of project(... VERSION) in the top CMakeLists.txt.
const char* BuildVersion();

// An absolute http or https address with a host, in printable ASCII without
// spaces, quotes or angle brackets (anything else must be percent-encoded).
bool IsOpenableURL(std::string_view url);

// Opens the address in the desktop's link handler (xdg-open, started with an
// argument vector, never a shell); headless runs log "Opening link: <url>"
// instead. False, with a warning, for an address that IsOpenableURL refuses or
// when the handler cannot be started.
bool OpenURL(const ApplicationFacts& application, std::string_view url);

// Desktop orientation from the window's shape: wider than tall is landscape.
ScreenOrientation OrientationFromSize(int width, int height);
// The names of --orientation: portrait, portrait-upside-down, landscape-left,
// landscape-right, auto-rotation, unknown.
std::optional<ScreenOrientation> ParseOrientation(std::string_view name);
const char* OrientationName(ScreenOrientation orientation);
// Fixes the orientation (--orientation): whoever follows the window's shape checks
// application.orientationFixed first. nullopt hands it back to the window's shape.
void FixOrientation(ApplicationFacts& application, std::optional<ScreenOrientation> orientation);

}  // namespace rt
