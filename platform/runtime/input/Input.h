// Named buttons and axes for game code, as defined in assets/input.json.
//
// A button is held while any of its keys or controller buttons is held, or while
// code holds it. GetButtonDown/GetButtonUp are true for the whole frame in which
// the button went down or up (also when it went down and up within one frame).
// An axis runs from -1 to 1: keys move it towards their side at `sensitivity`
// per second and back at `gravity`; a controller stick counts outside its dead
// zone; a value set from code is added. Unknown names log an error once and read
// as released / 0. Each engine has its own buttons and axes: code passes its own
// (a component's engine()).
#pragma once

#include <string_view>

namespace rt {
class Engine;
}

namespace rt::Input {

bool GetButton(Engine& engine, std::string_view name);
bool GetButtonDown(Engine& engine, std::string_view name);
bool GetButtonUp(Engine& engine, std::string_view name);
float GetAxis(Engine& engine, std::string_view name);
// The axis without smoothing: -1, 0 or 1 from keys, the stick as it is.
float GetAxisRaw(Engine& engine, std::string_view name);

// Values from code (scripts, the autopilot, on-screen controls). A button held
// from code stays held until released from code; an axis value stays until set
// again (0 to let go).
void SetButton(Engine& engine, std::string_view name, bool held);
void SetAxis(Engine& engine, std::string_view name, float value);

}  // namespace rt::Input
