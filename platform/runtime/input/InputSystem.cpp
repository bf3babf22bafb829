// [SECTION] Table
// [SECTION] Reading input.json
// [SECTION] Events
// [SECTION] Queries and values from code
#include "platform/runtime/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Table
// ---------------------------------------------------------------------------

struct InputSystem::Button {
    // The name is what queries and the index use. A button that code creates through SetButton has
    // only this: no keys, pads or axis, so no device can hold it.
    std::string name;
    std::vector<int> keys;  // scancodes
    std::vector<int> pads;  // controller buttons
    int padAxis = -1;       // a controller axis that holds the button past `threshold`
    float threshold = 0.5f;
    // The two sources are kept apart so that letting go of one does not release the other: with a
    // key down and code holding too, SetButton(name, false) leaves the button held.
    bool device = false;    // held by a key or controller now
    bool code = false;      // held from code
    // Always device or code, as of the last UpdateButton; a change here is what stamps the two
    // frames below.
    bool held = false;
    // Frame numbers rather than flags, so nothing has to be cleared each frame: GetButtonDown is
    // true only while the frame count equals this. -1 stands for no press yet.
    long long downFrame = -1;
    long long upFrame = -1;
};

// One axis fed by three kinds of input: keys and pad buttons, which PollInput turns into a ramp; a
// stick or triggers, read as they stand; and a value from code, added on top by the queries.
struct InputSystem::Axis {
    std::string name;
    std::vector<int> positive, negative;          // scancodes
    std::vector<int> positivePads, negativePads;  // controller buttons
    int padAxis = -1;       // a stick axis
    bool invert = false;
    int positiveTrigger = -1;  // trigger axes pushing either way
    int negativeTrigger = -1;
    float deadZone = 0.2f;
    float sensitivity = 3;  // per second towards a held side
    float gravity = 3;      // per second back to 0
    bool snap = true;       // pressing the other side starts from 0
    // Kept between polls, since each frame moves it only a step towards the keys' value; PollInput
    // alone writes it.
    float smoothed = 0;     // the keys' value after smoothing
    // Stays until SetAxis is called again. It is not part of the device value, so listeners are
    // never told of it.
    float code = 0;
    float reported = 0;     // the device value last told to listeners
};

// The key table gets its full size here and never grows, so every scancode SDL can name is a valid
// index into it.
InputSystem::InputSystem(Engine& e) : engine(e), keys(SDL_NUM_SCANCODES, false) {}

InputSystem::~InputSystem() {
    // Controllers are closed before the subsystem that owns them is shut down.
    for (auto& [id, pad] : controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (controllersOn) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputSystem& InputSystem::Of(Engine& e) { return e.RequireSystem<InputSystem>(); }

std::unique_ptr<InputSystem> InputSystem::FromAssets(Engine& e) {
    auto system = std::make_unique<InputSystem>(e);
    const std::filesystem::path file = e.config().assetsDir / "input.json";
    // With an empty assets directory the path would be plain "input.json" and pick up a file from
    // the working directory, hence the first test.
    if (!e.config().assetsDir.empty() && std::filesystem::exists(file)) {
        try {
            system->Load(ReadJsonFile(file), file.string());
        } catch (const ContentError& err) {
            // Load replaces the tables only at its end, so after an error this new system is still
            // usable, with empty tables.
            log::Error("{}", err.what());  // no buttons rather than no game
        }
    }
    return system;
}

// ---------------------------------------------------------------------------
// [SECTION] Reading input.json
// ---------------------------------------------------------------------------

namespace {

// Turns the names under `member` into SDL codes. A missing member is an empty list, not a problem,
// and names that are not known are left out, so the codes returned can be used as indexes without
// another check.
std::vector<int> ReadNames(const Json& owner, const char* member, ReadContext& ctx, bool controller) {
    std::vector<int> out;
    if (!owner.contains(member)) return out;
    ReadContext::Scope scope(ctx, member);
    const Json& list = owner[member];
    if (!list.is_array()) {
        ctx.Problem("expected a list of names");
        return out;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
        if (!list[i].is_string()) {
            ctx.Problem("expected a name");
            continue;
        }
        const std::string name = list[i].get<std::string>();
        const int code = controller ? int(SDL_GameControllerGetButtonFromString(name.c_str()))
                                    : int(SDL_GetScancodeFromName(name.c_str()));
        // The two lookups fail differently: an unknown key gives scancode 0, while 0 is a real
        // controller button ("a") and an unknown one gives -1.
        if (controller ? code < 0 : code <= 0) {
            ctx.Problem(std::string("unknown ") + (controller ? "controller button" : "key") + " \"" + name + "\"");
            continue;
        }
        out.push_back(code);
    }
    return out;
}

// Gives -1 when the member is missing, is not a string or names no axis. The rest of the code
// tests for >= 0 before it indexes controllerAxes.
int ReadPadAxis(const Json& owner, const char* member, ReadContext& ctx) {
    if (!owner.contains(member)) return -1;
    ReadContext::Scope scope(ctx, member);
    if (!owner[member].is_string()) {
        ctx.Problem("expected a controller axis name");
        return -1;
    }
    const std::string name = owner[member].get<std::string>();
    const int axis = int(SDL_GameControllerGetAxisFromString(name.c_str()));
    if (axis < 0) ctx.Problem("unknown controller axis \"" + name + "\"");
    return axis;
}

// A missing member leaves `v` alone, so the defaults in Button and Axis are the defaults of
// input.json. It also reads the bool members, through the codec of their type.
template <typename T> void ReadNumber(const Json& owner, const char* member, T& v, ReadContext& ctx) {
    if (!owner.contains(member)) return;
    ReadContext::Scope scope(ctx, member);
    FieldCodec<T>::Read(v, owner[member], ctx);
}

// An empty name is refused like a missing one, because the name is the key of the index.
std::string ReadName(const Json& o, ReadContext& ctx) {
    if (!o.is_object() || !o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
        ctx.Problem("expected an object with a \"name\"");
        return {};
    }
    return o["name"].get<std::string>();
}

}  // namespace

void InputSystem::Load(const Json& document, const std::string& source) {
    ReadContext ctx;
    ctx.source = source;
    if (!document.is_object()) ctx.Problem("expected an object with \"buttons\" and \"axes\"");
    // The new table is built aside and moved in at the end, so an exception on the way leaves the
    // old bindings working.
    std::vector<Button> newButtons;
    std::vector<Axis> newAxes;
    if (document.contains("buttons")) {
        ReadContext::Scope scope(ctx, "buttons");
        const Json& list = document["buttons"];
        if (!list.is_array()) ctx.Problem("expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            const Json& o = list[i];
            Button b;
            // The reads of one entry run inside the guard together, while the scopes above are
            // open, so a problem is reported with its place, such as buttons, [2], keys.
            ReadGuarded(ctx, [&] {
                b.name = ReadName(o, ctx);
                b.keys = ReadNames(o, "keys", ctx, false);
                b.pads = ReadNames(o, "controller", ctx, true);
                b.padAxis = ReadPadAxis(o, "controllerAxis", ctx);
                ReadNumber(o, "threshold", b.threshold, ctx);
            });
            newButtons.push_back(std::move(b));
        }
    }
    if (document.contains("axes")) {
        ReadContext::Scope scope(ctx, "axes");
        const Json& list = document["axes"];
        if (!list.is_array()) ctx.Problem("expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            const Json& o = list[i];
            Axis a;
            ReadGuarded(ctx, [&] {
                a.name = ReadName(o, ctx);
                a.positive = ReadNames(o, "positive", ctx, false);
                a.negative = ReadNames(o, "negative", ctx, false);
                a.positivePads = ReadNames(o, "positiveController", ctx, true);
                a.negativePads = ReadNames(o, "negativeController", ctx, true);
                a.padAxis = ReadPadAxis(o, "controllerAxis", ctx);
                a.positiveTrigger = ReadPadAxis(o, "positiveTrigger", ctx);
                a.negativeTrigger = ReadPadAxis(o, "negativeTrigger", ctx);
                ReadNumber(o, "invert", a.invert, ctx);
                ReadNumber(o, "deadZone", a.deadZone, ctx);
                ReadNumber(o, "sensitivity", a.sensitivity, ctx);
                ReadNumber(o, "gravity", a.gravity, ctx);
                ReadNumber(o, "snap", a.snap, ctx);
                // Below 1 because DeadZoned divides by 1 - deadZone; at 0.99 the divisor is still
                // 0.01.
                a.deadZone = std::clamp(a.deadZone, 0.0f, 0.99f);
            });
            newAxes.push_back(std::move(a));
        }
    }
    // The new entries start released and at 0, and values set from code are gone. The key and
    // controller states are not part of the table and stay as they are.
    buttons = std::move(newButtons);
    axes = std::move(newAxes);
    buttonIndex.clear();
    axisIndex.clear();
    // The index holds positions, not pointers, so it stays right when FindButton adds to the
    // vector. Of two entries with the same name the later one wins, and queries reach only that
    // one.
    for (size_t i = 0; i < buttons.size(); ++i) buttonIndex[buttons[i].name] = i;
    for (size_t i = 0; i < axes.size(); ++i) axisIndex[axes[i].name] = i;
}

std::vector<std::string> InputSystem::ButtonNames() const {
    std::vector<std::string> out;
    for (const Button& b : buttons) out.push_back(b.name);
    return out;
}
std::vector<std::string> InputSystem::AxisNames() const {
    std::vector<std::string> out;
    for (const Axis& a : axes) out.push_back(a.name);
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------

void InputSystem::EnableControllers() {
    if (controllersOn) return;
    // On failure controllersOn stays false, so device-added events are ignored and the destructor
    // does not shut down a subsystem that never started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warning("Game controllers are not available: {}", SDL_GetError());
        return;
    }
    controllersOn = true;
    // Controllers plugged in before this arrive as device-added events.
}

namespace {
// The raw range is lopsided: 32767 gives 1, but -32768 gives a little less than -1, which the
// clamp brings back.
float PadAxisValue(Sint16 raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }
}  // namespace

void InputSystem::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeat while a key is held is no new press.
            if (e.key.repeat) return;
            const int sc = int(e.key.keysym.scancode);
            if (sc <= 0 || sc >= int(keys.size())) return;
            // The state is stored first, because UpdateButton works out the button from the whole
            // table. Axes need nothing here; PollInput reads the same table once a frame.
            keys[size_t(sc)] = e.type == SDL_KEYDOWN;
            for (Button& b : buttons)
                if (std::find(b.keys.begin(), b.keys.end(), sc) != b.keys.end()) UpdateButton(b, true);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!controllersOn) return;
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // In an added event `which` is a device index, in a removed event an instance id.
                // The instance id is stored now so that the removal can find the controller.
                const int id = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
                controllers.emplace_back(id, pad);
                log::Info("Game controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            for (auto it = controllers.begin(); it != controllers.end(); ++it)
                if (it->first == int(e.cdevice.which)) {
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                    controllers.erase(it);
                    log::Info("Game controller disconnected");
                    break;
                }
            // Whatever it held is let go.
            std::fill(std::begin(controllerButtons), std::end(controllerButtons), 0.0f);
            std::fill(std::begin(controllerAxes), std::end(controllerAxes), 0.0f);
            // Runs after both arrays are cleared, so each button sees the final state; one still
            // held by a key or by code stays held.
            for (Button& b : buttons) UpdateButton(b, true);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int pad = e.cbutton.button;
            if (pad < 0 || pad >= 32) return;
            float& count = controllerButtons[pad];
            // Counts presses over all controllers: with "a" down on two pads it is 2, and one
            // release leaves 1, still held. The floor at 0 matters after the counts were cleared:
            // a late release would otherwise give -1, and the next press only 0.
            count = std::max(0.0f, count + (e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : -1.0f));
            for (Button& b : buttons)
                if (std::find(b.pads.begin(), b.pads.end(), pad) != b.pads.end()) UpdateButton(b, true);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int axis = e.caxis.axis;
            if (axis < 0 || axis >= 8) return;
            // Buttons bound to this axis are worked out again on every motion, but listeners hear
            // only when the threshold is crossed.
            controllerAxes[axis] = PadAxisValue(e.caxis.value);
            for (Button& b : buttons)
                if (b.padAxis == axis) UpdateButton(b, true);
            return;
        }
        case SDL_WINDOWEVENT:
            // Keys held when the window loses focus never report their release.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllDevices();
            return;
        default: return;
    }
}

// Clears the device state and then updates every button, so listeners get a Release for each one a
// device held. What code holds stays held. Key-driven axes run back to 0 through gravity in the
// polls that follow.
void InputSystem::ReleaseAllDevices() {
    std::fill(keys.begin(), keys.end(), false);
    std::fill(std::begin(controllerButtons), std::end(controllerButtons), 0.0f);
    std::fill(std::begin(controllerAxes), std::end(controllerAxes), 0.0f);
    for (Button& b : buttons) UpdateButton(b, true);
}

// Works out the button afresh from all its sources instead of following single events, so with two
// bound keys down, releasing one changes nothing. SetButton passes fromDevice false, which skips
// the devices and tells no listener.
void InputSystem::UpdateButton(Button& b, bool fromDevice) {
    if (fromDevice) {
        bool device = false;
        for (int k : b.keys) device = device || keys[size_t(k)];
        for (int p : b.pads) device = device || controllerButtons[p] > 0;
        // Only the positive direction counts, and the threshold itself does not hold: at 0.5, a
        // value of 0.5 is released and 0.51 is held.
        if (b.padAxis >= 0) device = device || controllerAxes[b.padAxis] > b.threshold;
        if (device != b.device) {
            b.device = device;
            // Sent before `held` and the frames change below, so a listener that calls GetButton
            // here still gets the old answer. It follows the device alone, even when code keeps
            // the button held throughout.
            Notify({device ? InputChange::Kind::Press : InputChange::Kind::Release, b.name, 0});
        }
    }
    const bool held = b.device || b.code;
    // A press from code between frames (a test, a tool) is seen by the next frame;
    // device events arrive inside a frame, from PollInput.
    const long long frame = engine.time().frameCount + (!fromDevice && !engine.InFrame() ? 1 : 0);
    // Only edges are stamped. With frameCount 10, a SetButton between frames stamps 11, and one
    // inside the frame stamps 10. A press and release in one frame stamp both, so GetButtonDown
    // and GetButtonUp are true while GetButton is false.
    if (held && !b.held) b.downFrame = frame;
    if (!held && b.held) b.upFrame = frame;
    b.held = held;
}

void InputSystem::PollInput() {
    // Unscaled time, so the ramps do not depend on the game's time scale.
    const float dt = engine.time().unscaledDeltaTime;
    for (Axis& a : axes) {
        const float target = KeysValue(a);
        if (target != 0) {
            // With smoothed at 0.6, target -1, sensitivity 3 and dt 0.02, snap goes to 0 and then
            // to -0.06 in this frame; without it the value would only fall to 0.54.
            if (a.snap && a.smoothed * target < 0) a.smoothed = 0;
            a.smoothed = math::MoveTowards(a.smoothed, target, a.sensitivity * dt);
        } else {
            // Also reached when both sides are held, since they cancel to a target of 0.
            a.smoothed = math::MoveTowards(a.smoothed, 0, a.gravity * dt);
        }
        const float device = DeviceValue(a, true);
        // Compared with the value last told, so an axis at rest is silent, while a ramp sends a
        // change in every frame that moves it.
        if (device != a.reported) {
            a.reported = device;
            Notify({InputChange::Kind::Axis, a.name, device});
        }
    }
}

// Sums the held keys and pad buttons before clamping, so one from each side gives 0, two on the
// same side give 1, and two against one also give 1.
float InputSystem::KeysValue(const Axis& a) const {
    float v = 0;
    for (int k : a.positive) v += keys[size_t(k)] ? 1.0f : 0.0f;
    for (int p : a.positivePads) v += controllerButtons[p] > 0 ? 1.0f : 0.0f;
    for (int k : a.negative) v -= keys[size_t(k)] ? 1.0f : 0.0f;
    for (int p : a.negativePads) v -= controllerButtons[p] > 0 ? 1.0f : 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

namespace {
// Rescales what lies past the dead zone so that the value starts from 0 at its edge and still
// reaches 1. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5, and -0.6 gives -0.5.
float DeadZoned(float v, float dz) {
    const float m = std::abs(v);
    if (m <= dz) return 0;
    return std::copysign((m - dz) / (1 - dz), v);
}
}  // namespace

// What the keys and controller give: the larger of the keys' value (smoothed or
// raw) and the controller's stick and triggers.
float InputSystem::DeviceValue(const Axis& a, bool smoothed) const {
    float v = smoothed ? a.smoothed : KeysValue(a);
    // The raw value skips both the smoothing and the dead zone.
    const float dz = smoothed ? a.deadZone : 0.0f;
    auto consider = [&v](float analog) {
        // Sources compete by size and are not added: with keys at 0.3 and the stick at -0.75, the
        // result is -0.75. On a tie the earlier one stays.
        if (std::abs(analog) > std::abs(v)) v = analog;
    };
    if (a.padAxis >= 0) consider(DeadZoned(controllerAxes[a.padAxis] * (a.invert ? -1.0f : 1.0f), dz));
    // The triggers are joined first and then compete as one source, so pulling both equally gives
    // 0.
    float triggers = 0;
    if (a.positiveTrigger >= 0) triggers += DeadZoned(controllerAxes[a.positiveTrigger], dz);
    if (a.negativeTrigger >= 0) triggers -= DeadZoned(controllerAxes[a.negativeTrigger], dz);
    consider(triggers);
    return std::clamp(v, -1.0f, 1.0f);
}

// Returns the id that RemoveChangeListener needs. Ids start at 1 and are not reused.
int InputSystem::AddChangeListener(std::function<void(const InputChange&)> listener) {
    listeners.emplace_back(nextListener, std::move(listener));
    return nextListener++;
}
void InputSystem::RemoveChangeListener(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}
void InputSystem::Notify(const InputChange& change) {
    // Calls go over a copy, so a listener may add or remove listeners while it runs. One removed
    // during a round is still called in that round; one added waits for the next change.
    const auto copy = listeners;
    for (const auto& [id, fn] : copy) fn(change);
}

// ---------------------------------------------------------------------------
// [SECTION] Queries and values from code
// ---------------------------------------------------------------------------

InputSystem::Button* InputSystem::FindButton(std::string_view name, bool create) {
    auto it = buttonIndex.find(std::string(name));
    if (it != buttonIndex.end()) return &buttons[it->second];
    if (std::find(reportedUnknown.begin(), reportedUnknown.end(), name) == reportedUnknown.end()) {
        // Remembered so that a query made every frame logs its unknown name once, not every frame.
        reportedUnknown.emplace_back(name);
        log::Error("Input button \"{}\" is not defined in input.json", name);
    }
    if (!create) return nullptr;
    // Code may still hold it, so that what it sets can be read back.
    Button b;
    b.name = std::string(name);
    // Growing the vector can move every button, so a Button pointer must not be kept across a call
    // that may create one.
    buttons.push_back(std::move(b));
    buttonIndex[std::string(name)] = buttons.size() - 1;
    return &buttons.back();
}

// Unlike FindButton it never creates an entry, so callers must handle null.
InputSystem::Axis* InputSystem::FindAxis(std::string_view name) {
    auto it = axisIndex.find(std::string(name));
    if (it != axisIndex.end()) return &axes[it->second];
    if (std::find(reportedUnknown.begin(), reportedUnknown.end(), name) == reportedUnknown.end()) {
        reportedUnknown.emplace_back(name);
        log::Error("Input axis \"{}\" is not defined in input.json", name);
    }
    return nullptr;
}

// An unknown name reads as not held, after one logged error.
bool InputSystem::GetButton(std::string_view name) {
    const Button* b = FindButton(name, false);
    return b && b->held;
}
bool InputSystem::GetButtonDown(std::string_view name) {
    const Button* b = FindButton(name, false);
    return b && b->downFrame == engine.time().frameCount;
}
bool InputSystem::GetButtonUp(std::string_view name) {
    const Button* b = FindButton(name, false);
    return b && b->upFrame == engine.time().frameCount;
}

float InputSystem::GetAxis(std::string_view name) {
    const Axis* a = FindAxis(name);
    // The code value is added to the device value and the sum clamped: 0.7 from the stick and 0.5
    // from code give 1.
    return a ? std::clamp(DeviceValue(*a, true) + a->code, -1.0f, 1.0f) : 0.0f;
}

float InputSystem::GetAxisRaw(std::string_view name) {
    const Axis* a = FindAxis(name);
    // Key-driven axes jump straight to -1, 0 or 1 here, as the ramp is left out.
    return a ? std::clamp(DeviceValue(*a, false) + a->code, -1.0f, 1.0f) : 0.0f;
}

void InputSystem::SetButton(std::string_view name, bool held) {
    Button* b = FindButton(name, true);
    // No null check is needed, because FindButton with `create` set makes the button when it is
    // missing.
    b->code = held;
    UpdateButton(*b, false);
}

void InputSystem::SetAxis(std::string_view name, float value) {
    // NaN and infinities become 0, since a NaN would pass through the clamp and reach every
    // reader. A value for an unknown axis is dropped.
    if (Axis* a = FindAxis(name)) a->code = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

// ---------------------------------------------------------------------------
// The free functions for game code
// ---------------------------------------------------------------------------

namespace Input {
// These look the system up on each call, so game code needs only the engine and keeps no pointer
// to the input system.
bool GetButton(Engine& engine, std::string_view name) { return InputSystem::Of(engine).GetButton(name); }
bool GetButtonDown(Engine& engine, std::string_view name) { return InputSystem::Of(engine).GetButtonDown(name); }
bool GetButtonUp(Engine& engine, std::string_view name) { return InputSystem::Of(engine).GetButtonUp(name); }
float GetAxis(Engine& engine, std::string_view name) { return InputSystem::Of(engine).GetAxis(name); }
float GetAxisRaw(Engine& engine, std::string_view name) { return InputSystem::Of(engine).GetAxisRaw(name); }
void SetButton(Engine& engine, std::string_view name, bool held) { InputSystem::Of(engine).SetButton(name, held); }
void SetAxis(Engine& engine, std::string_view name, float value) { InputSystem::Of(engine).SetAxis(name, value); }
}  // namespace Input

}  // namespace rt
