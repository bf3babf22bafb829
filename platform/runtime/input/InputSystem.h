// The input backend: the button and axis table from assets/input.json, fed by
// SDL keyboard and game-controller events (AttachInputToWindow makes the window
// forward every event to HandleEvent; controllers are opened as they are plugged
// in), and by code.
//
// input.json:
//   {"buttons": [{"name": "Submit", "keys": ["Return", "Space"], "controller": ["a", "start"]}],
//    "axes": [{"name": "Horizontal", "negative": ["Left", "A"], "positive": ["Right", "D"],
//              "controllerAxis": "leftx", "invert": false, "negativeController": ["dpleft"],
//              "positiveController": ["dpright"], "deadZone": 0.2, "sensitivity": 3,
//              "gravity": 3, "snap": true}]}
// Keys are SDL scancode names (positions, so WASD stays WASD on every layout);
// controller names are SDL's ("a", "start", "dpup", "leftx", "triggerright").
// A button may also name a controller axis that holds it past `threshold`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Reflection.h"

union SDL_Event;

namespace rt {

// A change a player made with a device (not from code), for the recorder.
struct InputChange {
    enum class Kind { Press, Release, Axis };
    Kind kind = Kind::Press;
    std::string name;
    float value = 0;  // the axis's smoothed device value
};

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;

    // The engine's input system; MissingSystem when the engine was built without one.
    static InputSystem& Of(Engine& engine);
    // A system with the bindings of the engine's assets/input.json (none when absent;
    // a broken file is logged and leaves no buttons rather than no game).
    static std::unique_ptr<InputSystem> FromAssets(Engine& engine);

    // Replaces the table; ContentError naming `source` and the JSON path when bad.
    void Load(const Json& document, const std::string& source);
    // Opens game controllers (SDL_INIT_GAMECONTROLLER) and those already plugged in.
    // Windowed runs call it; headless runs have no events and skip it.
    void EnableControllers();

    void PollInput() override;
    void HandleEvent(const SDL_Event& event);

    bool GetButton(std::string_view name);
    bool GetButtonDown(std::string_view name);
    bool GetButtonUp(std::string_view name);
    float GetAxis(std::string_view name);
    float GetAxisRaw(std::string_view name);
    void SetButton(std::string_view name, bool held);
    void SetAxis(std::string_view name, float value);

    std::vector<std::string> ButtonNames() const;
    std::vector<std::string> AxisNames() const;
    // Device changes, after each frame's poll and as events arrive.
    int AddChangeListener(std::function<void(const InputChange&)> listener);
    void RemoveChangeListener(int id);

private:
    struct Binding;
    struct Button;
    struct Axis;
    Button* FindButton(std::string_view name, bool create);
    Axis* FindAxis(std::string_view name);
    void UpdateButton(Button& b, bool fromDevice);
    float KeysValue(const Axis& a) const;
    float DeviceValue(const Axis& a, bool smoothed) const;
    void Notify(const InputChange& change);
    void ReleaseAllDevices();

    Engine& engine;
    std::vector<Button> buttons;
    std::vector<Axis> axes;
    std::unordered_map<std::string, size_t> buttonIndex;
    std::unordered_map<std::string, size_t> axisIndex;
    std::vector<bool> keys;                  // held, by scancode
    std::vector<std::pair<int, void*>> controllers;  // instance id, SDL_GameController*
    float controllerButtons[32] = {};        // held count by SDL button, over all controllers
    float controllerAxes[8] = {};            // the last moved controller's axes, -1..1
    std::vector<std::pair<int, std::function<void(const InputChange&)>>> listeners;
    int nextListener = 1;
    std::vector<std::string> reportedUnknown;
    bool controllersOn = false;
};

}  // namespace rt
