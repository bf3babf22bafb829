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
// Actions due in the same frame run in their order in the file, at the start of
// the frame, before any game code reads input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class InputSystem;

struct ScriptAction {
    enum class Kind { Press, Release, Tap, Axis, Click, Pause, Resume, Report, Quit };
    double time = 0;
    Kind kind = Kind::Press;
    std::string name;  // button, axis or object path
    float value = 0;   // for Axis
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
bool PressControlCalling(std::string_view method);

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

    Engine& engine;
    std::vector<ScriptAction> actions;
    size_t next = 0;
    std::vector<std::string> taps;  // released at the next frame
};

class InputRecorder : public EngineSystem {
public:
    InputRecorder(Engine& engine, std::filesystem::path file);
    ~InputRecorder() override;  // writes the file, ending with a quit at the last frame

    // For the interface: a click that a player made on `object`.
    void RecordClick(GameObject& object);
    const std::vector<ScriptAction>& actions() const { return recorded; }

    void EndFrame() override;

private:
    void Write();

    Engine& engine;
    std::filesystem::path file;
    std::vector<ScriptAction> recorded;
    int listener = 0;
    bool paused = false;
    bool dirty = false;
    double lastWrite = 0;
};

}  // namespace rt
