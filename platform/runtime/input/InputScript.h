// Scripted runs: a timed list of actions played into the game (--script FILE), and
// a recorder that writes what a player did in the same format (--record FILE), so
// that a run replays with the same --seed and --fixed-dt.
//
// A script is a JSON list of actions, or {"actions": [...]}; times are seconds of
// frame time since the start (they run on while the game is paused):
//   {"time": 0.5, "press": "Submit"}        hold a named button
//   {"time": 0.6, "release": "Submit"}
//   {"time": 1.0, "tap": "Submit"}          press, and release in the next frame
//   {"time": 1.0, "axis": "Vertical", "value": 1}
//   {"time": 2.0, "click": "Canvas/Entrance/Start"}   an interface object by its path
//   {"time": 3.0, "pause": true}   {"time": 4.0, "resume": true}
//   {"time": 5.0, "report": "Car"} log the object's position
//   {"time": 9.0, "quit": true}
// and a player's interface input as the interface took it (what --record writes of
// the mouse, touches and the keys and buttons that move the selection):
//   {"time": 1.0, "pointer": "down", "id": 1, "on": "Canvas/Pedal"}   at the
//       centre of that control; "at": [0.25, 0.8] instead is a point as fractions of
//       the screen's width and height; "id" 0 is the mouse, 1 and up fingers
//   {"time": 1.2, "pointer": "move", "id": 1, "at": [0.3, 0.8]}
//   {"time": 1.4, "pointer": "up", "id": 1, "on": "Canvas/Pedal"}
//   {"time": 2.0, "navigate": "down"}  (up, down, left, right)
//   {"time": 2.1, "submit": true}       {"time": 2.2, "deselect": true}
// A mouse press and release on one button that ran its click are recorded as one
// "click" on the button's path at the release.
// Actions due in the same frame run in their order in the file, at the start of
// the frame, before any game code reads input.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class InputSystem;

struct ScriptAction {
    enum class Kind { Press, Release, Tap, Axis, Click, Pause, Resume, Report, Quit, Pointer, Navigate, Submit, Deselect };
    double time = 0;
    Kind kind = Kind::Press;
    std::string name;  // button, axis or object path; the pointer's step; the direction
    float value = 0;   // for Axis
    int pointer = 0;   // for Pointer: 0 the mouse, 1 and up fingers
    std::string on;    // for Pointer: the control it lands on, else
    Vec2 at{0};        // the point, as fractions of the screen
};

// Reads a script; ContentError naming `source` and the action when it is broken,
// including buttons and axes that `input` does not define.
std::vector<ScriptAction> ParseInputScript(const Json& document, const std::string& source, InputSystem& input);
Json WriteInputScript(const std::vector<ScriptAction>& actions);

// The object at "Root/Child/Leaf" in the loaded scenes (roots of the active scene,
// then those kept across loads), inactive ones included; null when none.
GameObject* FindObjectByPath(Engine& engine, std::string_view path);

// What a click on an interface object does: its Button's click (when the button
// is interactable), else an "onClick" hook event found by reflection, else the
// message "OnClick". False, with a warning, when the object takes no click.
bool ClickInterfaceObject(GameObject& object);

// Presses the first shown, interactable button whose design-time click calls
// `method` (drivers such as the autopilot find a scene's controls this way).
// False when there is none.
bool PressControlCalling(Engine& engine, std::string_view method);

class ScriptPlayer;
// A script is still playing its actions on this engine.
bool ScriptIsPlaying(Engine& engine);

class ScriptPlayer : public EngineSystem {
public:
    ScriptPlayer(Engine& engine, std::vector<ScriptAction> actions);
    // Reads `file` (ContentError when it cannot be read or is broken).
    static std::vector<ScriptAction> Load(const std::filesystem::path& file, InputSystem& input);

    void PollInput() override;
    bool finished() const { return next >= actions.size() && taps.empty(); }

private:
    void Run(const ScriptAction& a);
    void RunInterfaceStep(const ScriptAction& a);

    Engine& engine;
    std::vector<ScriptAction> actions;
    size_t next = 0;
    std::vector<std::string> taps;  // released at the next frame
};

// Writes the file once a second of frame time, whole, and at the end with a quit
// at the last frame. A symbolic link is followed and stays a link; a regular file
// is replaced through FILE.tmp beside it, so that a crash leaves the last whole
// version; anything else (a device, a pipe) is written in place, once, at the end.
// Every write and the close are checked.
class InputRecorder : public EngineSystem {
public:
    // ContentError when `file` cannot be written.
    InputRecorder(Engine& engine, std::filesystem::path file);
    ~InputRecorder() override;  // Finish(), when it has not run
    // Adds the quit at this frame and writes the file; true when the recording
    // is written whole.
    bool Finish();

    // What reaches the game other than through devices: a click on an interface
    // object (ClickInterfaceObject tells it), a driver's axes and buttons.
    void RecordClick(GameObject& object);
    void RecordAxis(std::string_view axis, float value);
    void RecordButton(std::string_view button, bool held);
    const std::vector<ScriptAction>& actions() const { return recorded; }

    void EndFrame() override;

private:
    void Add(ScriptAction a);
    bool Write();            // logs a failure, once until a write succeeds again
    std::string WriteNow();  // the reason when the file could not be written, else empty

    Engine& engine;
    std::filesystem::path file;
    std::filesystem::path target;  // where the bytes go: the file, or the end of its links
    bool inPlace = false;          // the target is not a regular file: written once, at the end
    bool finished = false;
    bool failing = false;          // the last write failed (said once, until one succeeds)
    std::vector<ScriptAction> recorded;
    int listener = 0;
    bool paused = false;
    bool dirty = false;
    double lastWrite = 0;
    std::optional<ScriptAction> mouseDown;  // a mouse press on a control, kept until its release
};

}  // namespace rt
