// Application services that need the platform: the build's version, opening links
// in the desktop's handler, the screen orientation from the window's shape, pause
// and resume from window events, and pacing the windowed loop to the target frame
// rate. The state itself lives in rt::Application (core).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/runtime/core/Application.h"

union SDL_Event;

namespace rt {

// The version of project(... VERSION) in the top CMakeLists.txt. The app passes it
// to Application::SetVersion at start-up.
const char* BuildVersion();

// An absolute http or https address with a host, in printable ASCII without
// spaces, quotes or angle brackets (anything else must be percent-encoded).
bool IsOpenableURL(std::string_view url);

// Opens the address in the desktop's link handler (xdg-open, started with an
// argument vector, never a shell); headless runs log "Opening link: <url>"
// instead. False, with a warning, for an address that IsOpenableURL refuses or
// when the handler cannot be started.
bool OpenURL(std::string_view url);

// Desktop orientation from the window's shape: wider than tall is landscape.
ScreenOrientation OrientationFromSize(int width, int height);
// The names of --orientation: portrait, portrait-upside-down, landscape-left,
// landscape-right, auto-rotation, unknown.
std::optional<ScreenOrientation> ParseOrientation(std::string_view name);
const char* OrientationName(ScreenOrientation orientation);
// Fixes the orientation (--orientation): window shapes no longer change it.
// nullopt hands it back to the window's shape.
void FixOrientation(std::optional<ScreenOrientation> orientation);

// Feeds one window event: losing focus or being minimised pauses the
// application (every behaviour gets OnApplicationPause(true)), getting both back
// resumes it; a resize updates the orientation unless it is fixed. The window
// forwards its events here (window->AddEventListener(rt::HandleWindowEvent)).
void HandleWindowEvent(const SDL_Event& event);

// Paces the windowed loop to Application::targetFrameRate(); a target of 0 or
// below leaves pacing to the display's vertical sync.
class FramePacer {
public:
    // Sleeps until one frame interval after the previous frame's deadline. A loop
    // that fell behind by more than a frame starts counting again from now.
    void Wait();

private:
    std::chrono::steady_clock::time_point next{};
};

}  // namespace rt
