// [SECTION] Reading and writing scripts
// [SECTION] Objects by path and clicks
// [SECTION] Playing
// [SECTION] Recording
#include "platform/runtime/input/InputScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Reading and writing scripts
// ---------------------------------------------------------------------------

namespace {

struct KindName {
    ScriptAction::Kind kind;
    const char* key;
};
// One table serves both ReadAction and KeyOf, so whatever the recorder writes reads back under the
// same key. A kind without a row here can't be read and is written as "?".
constexpr KindName kKinds[] = {
    {ScriptAction::Kind::Press, "press"},   {ScriptAction::Kind::Release, "release"},
    {ScriptAction::Kind::Tap, "tap"},       {ScriptAction::Kind::Axis, "axis"},
    {ScriptAction::Kind::Click, "click"},   {ScriptAction::Kind::Pause, "pause"},
    {ScriptAction::Kind::Resume, "resume"}, {ScriptAction::Kind::Report, "report"},
    {ScriptAction::Kind::Quit, "quit"},     {ScriptAction::Kind::Pointer, "pointer"},
    {ScriptAction::Kind::Navigate, "navigate"}, {ScriptAction::Kind::Submit, "submit"},
    {ScriptAction::Kind::Deselect, "deselect"},
};

using UiDirection = UiSystem::Direction;
// Read by ByName when a script is parsed and played, and by NameOf when a step is recorded; the
// two ways must agree.
constexpr std::pair<UiDirection, const char*> kDirections[] = {
    {UiDirection::Up, "up"}, {UiDirection::Down, "down"}, {UiDirection::Left, "left"}, {UiDirection::Right, "right"}};
constexpr std::pair<UiSystem::PlayerInput::Kind, const char*> kPointerSteps[] = {
    {UiSystem::PlayerInput::Kind::PointerDown, "down"},
    {UiSystem::PlayerInput::Kind::PointerMove, "move"},
    {UiSystem::PlayerInput::Kind::PointerUp, "up"}};

// Returns a pointer into the table itself, or null for an unknown name. ReadAction uses the null
// to report a bad name, RunInterfaceStep dereferences the result.
template <typename T, size_t N>
const T* ByName(const std::pair<T, const char*> (&table)[N], const std::string& name) {
    for (const auto& [value, key] : table)
        if (name == key) return &value;
    return nullptr;
}
template <typename T, size_t N>
const char* NameOf(const std::pair<T, const char*> (&table)[N], T value) {
    for (const auto& [v, key] : table)
        if (v == value) return key;
    return "?";
}

// Kinds whose key carries no name, only true. ReadAction and WriteInputScript both branch on this,
// so a new kind without a name belongs here as well as in kKinds.
bool IsFlag(ScriptAction::Kind k) {
    using K = ScriptAction::Kind;
    return k == K::Pause || k == K::Resume || k == K::Quit || k == K::Submit || k == K::Deselect;
}

// The pointer's place: "on" a control by path, or "at" fractions of the screen.
void ReadPointerPlace(const Json& j, ReadContext& ctx, ScriptAction& a) {
    // The id may be left out, and a.pointer then keeps its default.
    if (j.contains("id")) {
        ReadContext::Scope scope(ctx, "id");
        if (!j["id"].is_number_integer() || j["id"].get<int>() < 0) ctx.Problem("expected 0 (the mouse) or a finger from 1");
        else a.pointer = j["id"].get<int>();
    }
    // Equal means both are present or neither is; exactly one may say where the pointer goes.
    if (j.contains("on") == j.contains("at")) {
        ctx.Problem("a pointer step needs one of \"on\" (a control's path) and \"at\" ([x, y] from 0 to 1)");
        return;
    }
    if (j.contains("on")) {
        ReadContext::Scope scope(ctx, "on");
        if (!j["on"].is_string() || j["on"].get<std::string>().empty()) ctx.Problem("expected an object path");
        else a.on = j["on"].get<std::string>();
        return;
    }
    ReadContext::Scope scope(ctx, "at");
    const Json& at = j["at"];
    // Both ends count: [0.5, 1] is accepted, while pixels such as [960, 540] are reported.
    // RunInterfaceStep scales the fractions to the screen size.
    auto fraction = [](const Json& v) { return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1; };
    if (!at.is_array() || at.size() != 2 || !fraction(at[0]) || !fraction(at[1]))
        ctx.Problem("expected [x, y], fractions of the screen from 0 to 1");
    else a.at = Vec2(at[0].get<float>(), at[1].get<float>());
}

const char* KeyOf(ScriptAction::Kind k) {
    for (const KindName& n : kKinds)
        if (n.kind == k) return n.key;
    return "?";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One action of a script; problems are reported at the action's path.
void ReadAction(const Json& j, ScriptAction& a, const std::vector<std::string>& buttons,
                const std::vector<std::string>& axes, ReadContext& ctx) {
    // The order of the tests matters: the number is fetched only once the member is known to exist
    // and to be numeric.
    if (!j.contains("time") || !j["time"].is_number() || !std::isfinite(j["time"].get<double>()) ||
        j["time"].get<double>() < 0) {
        ReadContext::Scope scope(ctx, "time");
        ctx.Problem("expected a time in seconds, 0 or more");
    } else {
        a.time = j["time"].get<double>();
    }
    // Counts the kind keys found. {"time": 1} gives 0 and an action with both press and tap gives
    // 2; both are reported below. With several, a.kind is the last one in table order.
    int kinds = 0;
    for (const KindName& k : kKinds) {
        if (!j.contains(k.key)) continue;
        ++kinds;
        a.kind = k.kind;
        ReadContext::Scope scope(ctx, k.key);
        const Json& v = j[k.key];
        if (IsFlag(k.kind)) {
            // Only the literal true passes; false, 1 or "yes" is reported.
            if (v != Json(true)) ctx.Problem("expected true");
            continue;
        }
        if (!v.is_string() || v.get<std::string>().empty()) {
            ctx.Problem("expected a name");
            continue;
        }
        a.name = v.get<std::string>();
        const bool button = k.kind == ScriptAction::Kind::Press || k.kind == ScriptAction::Kind::Release ||
                            k.kind == ScriptAction::Kind::Tap;
        // Names are checked against the input's own lists here, so a misspelt button is reported
        // when the script is read and not when its time comes.
        if (button && !Contains(buttons, a.name)) ctx.Problem("no input button \"" + a.name + "\" in input.json");
        if (k.kind == ScriptAction::Kind::Axis && !Contains(axes, a.name))
            ctx.Problem("no input axis \"" + a.name + "\" in input.json");
        if (k.kind == ScriptAction::Kind::Navigate && !ByName(kDirections, a.name))
            ctx.Problem("expected up, down, left or right");
        if (k.kind == ScriptAction::Kind::Pointer && !ByName(kPointerSteps, a.name))
            ctx.Problem("expected down, move or up");
    }
    if (kinds != 1)
        ctx.Problem("an action needs exactly one of press, release, tap, axis, click, pause, resume, report, quit, "
                    "pointer, navigate, submit, deselect");
    // The extra members are read only after the loop, because a.kind is settled there whatever the
    // order of keys in the file.
    if (a.kind == ScriptAction::Kind::Pointer) ReadPointerPlace(j, ctx, a);
    if (a.kind == ScriptAction::Kind::Axis) {
        ReadContext::Scope scope(ctx, "value");
        if (!j.contains("value") || !j["value"].is_number() || std::abs(j["value"].get<double>()) > 1)
            ctx.Problem("expected a value from -1 to 1");
        else a.value = j["value"].get<float>();
    }
}

}  // namespace

// Accepts a bare list or an object holding it under "actions", and returns the actions sorted by
// time. The input must already know its buttons and axes, since names are checked against what it
// lists at this moment.
std::vector<ScriptAction> ParseInputScript(const Json& document, const std::string& source, InputSystem& input) {
    ReadContext ctx;
    ctx.source = source;
    const Json* list = &document;
    if (document.is_object()) {
        // Members starting with an underscore are let through as notes; the recorder puts its own
        // header under "_".
        for (auto it = document.begin(); it != document.end(); ++it)
            if (it.key() != "actions" && !it.key().starts_with('_')) {
                ReadContext::Scope scope(ctx, it.key());
                ctx.Problem("unknown member (a script has \"actions\")");
            }
        if (!document.contains("actions")) ctx.Problem("expected a list of actions or {\"actions\": [...]}");
        list = &document["actions"];
    }
    if (!list->is_array()) ctx.Problem("expected a list of actions");
    const auto buttons = input.ButtonNames();
    const auto axes = input.AxisNames();
    std::vector<ScriptAction> out;
    for (size_t i = 0; i < list->size(); ++i) {
        // Puts the index into the problem's path, so a fault in the third entry is reported under
        // [2].
        ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
        const Json& j = (*list)[i];
        if (!j.is_object()) {
            ctx.Problem("expected an action object");
            continue;
        }
        ScriptAction a;
        ReadGuarded(ctx, [&] { ReadAction(j, a, buttons, axes, ctx); });
        out.push_back(std::move(a));
    }
    // PollInput stops at the first action that isn't due, so the list has to be in time order. The
    // sort is stable: a press and an axis both at 2.0 run in the order the file gives them.
    std::stable_sort(out.begin(), out.end(), [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return out;
}

// The reverse of ReadAction, giving the bare list; WriteNow wraps it in an object. Only members
// that ReadAction looks at for the kind are written.
Json WriteInputScript(const std::vector<ScriptAction>& actions) {
    Json list = Json::array();
    for (const ScriptAction& a : actions) {
        Json j;
        j["time"] = a.time;
        if (IsFlag(a.kind)) j[KeyOf(a.kind)] = true;
        else j[KeyOf(a.kind)] = a.name;
        if (a.kind == ScriptAction::Kind::Axis) j["value"] = a.value;
        if (a.kind == ScriptAction::Kind::Pointer) {
            j["id"] = a.pointer;
            // Only one of the two may be written, as ReadPointerPlace reports a step that has
            // both. The control's path wins over the screen position.
            if (!a.on.empty()) j["on"] = a.on;
            else j["at"] = Json::array({a.at.x, a.at.y});
        }
        list.push_back(std::move(j));
    }
    return list;
}

// ---------------------------------------------------------------------------
// [SECTION] Objects by path and clicks
// ---------------------------------------------------------------------------

GameObject* FindObjectByPath(Engine& engine, std::string_view path) {
    // "Canvas/Menu/Play" splits into the root "Canvas" and the rest "Menu/Play"; a path without a
    // slash names a root object and leaves the rest empty.
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The active scene is searched before the one for objects kept across loads, so it wins when
    // both hold the path.
    for (Scene* scene : {&engine.scenes().GetActiveScene(), &engine.scenes().DontDestroyOnLoadScene()})
        for (GameObject* o : scene->GetRootGameObjects()) {
            if (o->name != root) continue;
            if (rest.empty()) return o;
            // A root whose name fits but which lacks the rest doesn't end the search: another root
            // may share its name.
            if (Transform* t = o->transform().Find(rest)) return &t->gameObject();
        }
    return nullptr;
}

// Tries the object's Button first, then a component with an onClick hook, then an OnClick method,
// and stops at the first it finds. True means that something took the click, even a Button that
// wasn't interactable; false means the object is hidden or has nothing to click.
bool ClickInterfaceObject(GameObject& object) {
    if (!object.activeInHierarchy()) {
        log::Warning("Script: \"{}\" is not shown; the click does not land", object.Path());
        return false;
    }
    // Recorded before the click takes effect, so that actions the click itself causes at the same
    // time are listed after it. A click on a hidden object has already been turned away and isn't
    // recorded.
    if (auto* recorder = object.engine().GetSystem<InputRecorder>()) recorder->RecordClick(object);
    if (Button* button = object.GetComponent<Button>()) {
        if (!button->Press()) log::Warning("Script: \"{}\" is not interactable; the click does nothing", object.Path());
        return true;
    }
    // Found by reflection, so any component type with a hook event field named onClick works; the
    // cast relies on the kind checked just before it.
    for (const auto& c : object.components()) {
        const FieldInfo* f = c->Type().FindField("onClick");
        if (f && f->kind == FieldKind::HookEvent) {
            static_cast<HookEvent*>(f->address(c.get()))->Invoke(object.engine());
            return true;
        }
    }
    for (const auto& c : object.components())
        if (c->Type().FindMethod("OnClick")) {
            object.SendMessage("OnClick", {}, false);
            return true;
        }
    log::Warning("Script: \"{}\" takes no click", object.Path());
    return false;
}

// Presses the first interactable button with a persistent onClick call to this method, and no
// other. False means that none was found or that the press itself was refused.
bool PressControlCalling(Engine& engine, std::string_view method) {
    for (Button* b : engine.FindObjectsOfType<Button>())
        for (const PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == method && b->IsInteractable()) {
                // A press that reaches the game: a recording of the run holds it.
                if (auto* recorder = engine.GetSystem<InputRecorder>()) recorder->RecordClick(b->gameObject());
                return b->Press();
            }
    return false;
}

// False both without a player and once the player has finished.
bool ScriptIsPlaying(Engine& engine) {
    const ScriptPlayer* script = engine.GetSystem<ScriptPlayer>();
    return script && !script->finished();
}

// ---------------------------------------------------------------------------
// [SECTION] Playing
// ---------------------------------------------------------------------------

// The player presses the engine's input: an engine without input cannot have one.
ScriptPlayer::ScriptPlayer(Engine& e, std::vector<ScriptAction> list) : engine(e), actions(std::move(list)) {
    engine.RequireSystem<InputSystem>();
}

// The file's path is passed on as the source that problems are reported under.
std::vector<ScriptAction> ScriptPlayer::Load(const std::filesystem::path& file, InputSystem& input) {
    return ParseInputScript(ReadJsonFile(file), file.string(), input);
}

void ScriptPlayer::PollInput() {
    InputSystem& input = InputSystem::Of(engine);
    // Taps from the previous poll are released before new actions run, so a tapped button stays
    // down from one poll to the next. Releasing it in the poll that pressed it would leave it no
    // time held.
    for (const std::string& name : taps) input.SetButton(name, false);
    taps.clear();
    // A hair of slack so that times written from this clock compare equal.
    const double now = engine.time().unscaledTime + 1e-9;
    while (next < actions.size() && actions[next].time <= now) Run(actions[next++]);
}

// Carries out one action at once. Objects are looked up by path at this moment and not when the
// script is loaded, so a path may name something created during the run; a path that finds nothing
// only logs a warning.
void ScriptPlayer::Run(const ScriptAction& a) {
    InputSystem& input = InputSystem::Of(engine);
    switch (a.kind) {
        case ScriptAction::Kind::Press: input.SetButton(a.name, true); break;
        case ScriptAction::Kind::Release: input.SetButton(a.name, false); break;
        case ScriptAction::Kind::Tap:
            input.SetButton(a.name, true);
            // Remembered for the next PollInput, which lets the button go.
            taps.push_back(a.name);
            break;
        case ScriptAction::Kind::Axis: input.SetAxis(a.name, a.value); break;
        case ScriptAction::Kind::Click:
            if (GameObject* o = FindObjectByPath(engine, a.name)) ClickInterfaceObject(*o);
            else log::Warning("Script: no object at \"{}\" to click", a.name);
            break;
        case ScriptAction::Kind::Pause: engine.SetApplicationPaused(true); break;
        case ScriptAction::Kind::Resume: engine.SetApplicationPaused(false); break;
        case ScriptAction::Kind::Report:
            if (GameObject* o = FindObjectByPath(engine, a.name)) {
                const Vec3 p = o->transform().position();
                log::Info("Script: {} at ({:.4f}, {:.4f}, {:.4f})", a.name, p.x, p.y, p.z);
            } else {
                log::Warning("Script: no object at \"{}\" to report", a.name);
            }
            break;
        case ScriptAction::Kind::Quit:
            log::Info("Script: quit at {:.2f} s", engine.time().unscaledTime);
            engine.Quit();
            break;
        case ScriptAction::Kind::Pointer:
        case ScriptAction::Kind::Navigate:
        case ScriptAction::Kind::Submit:
        case ScriptAction::Kind::Deselect: RunInterfaceStep(a); break;
    }
}

// Turns a scripted step into the same PlayerInput that the recorder's observer receives, and hands
// it to the interface. Without a UiSystem the step is dropped with a warning and the script goes
// on.
void ScriptPlayer::RunInterfaceStep(const ScriptAction& a) {
    UiSystem* ui = engine.GetSystem<UiSystem>();
    if (!ui) {
        log::Warning("Script: no interface to take \"{}\" at {:.2f} s", KeyOf(a.kind), a.time);
        return;
    }
    using Kind = UiSystem::PlayerInput::Kind;
    UiSystem::PlayerInput in;
    if (a.kind == ScriptAction::Kind::Navigate) {
        in.kind = Kind::Navigate;
        // ByName gives null for a name outside the table, so the name must be one that ReadAction
        // accepts.
        in.direction = *ByName(kDirections, a.name);
    } else if (a.kind != ScriptAction::Kind::Pointer) {
        in.kind = a.kind == ScriptAction::Kind::Submit ? Kind::Submit : Kind::Deselect;
    } else {
        in.kind = *ByName(kPointerSteps, a.name);
        in.pointer = a.pointer;
        // Fractions become screen units: (0.5, 0.25) on a 1920 by 1080 screen is (960, 270).
        in.at = a.at * ui->screenSize();
        // A control's path overrides the position: the pointer goes to the middle of where the
        // control is now, so the step still lands if the layout has moved. A missing object and
        // one without a screen rectangle are treated alike, and the step is skipped.
        if (!a.on.empty()) {
            const GameObject* o = FindObjectByPath(engine, a.on);
            const auto rect = o ? ui->ScreenRect(*o) : std::nullopt;
            if (!rect) {
                log::Warning("Script: \"{}\" is not on the screen for the pointer", a.on);
                return;
            }
            in.at = rect->center();
        }
    }
    ui->ApplyPlayerInput(in);
}

// ---------------------------------------------------------------------------
// [SECTION] Recording
// ---------------------------------------------------------------------------

namespace {

// Where a file written for the user goes: through its symbolic links to their
// end, so that a link stays a link. A target that is not a regular file (a
// device, a pipe, /dev/fd/N) is written in place, through the links as opening
// does.
std::filesystem::path FollowLinks(const std::filesystem::path& file, bool& inPlace) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A path that doesn't exist yet isn't in place: it goes on to the loop, which also follows a
    // link whose target is still to be created.
    inPlace = fs::exists(status) && !fs::is_regular_file(status);
    if (inPlace) return file;
    fs::path at = file;
    for (int hops = 0; hops < 40 && fs::is_symlink(at, ec); ++hops) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) break;
        // A relative target counts from the link's own directory: a/rec.json pointing to
        // ../b/rec.json becomes a/../b/rec.json.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    inPlace = fs::is_symlink(at, ec);  // a chain too long to follow: written through it
    return inPlace ? file : at;
}

// Writes `text` to `path` (created or emptied first); the reason when any write
// or the close fails, else empty.
std::string WriteFile(const std::filesystem::path& path, std::string_view text) {
    // The mode is narrowed by the process's umask, as for other newly created files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    std::string why;
    // write may take only part of the text, so the written part is cut off the front and the rest
    // is tried again. An interrupted call is simply repeated; another error ends the loop.
    while (!text.empty() && why.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) text.remove_prefix(size_t(n));
        else if (n < 0 && errno != EINTR) why = std::strerror(errno);
    }
    // Some file systems report a failed write only on close, so its result counts too, but it
    // doesn't replace an earlier reason.
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    return why;
}

}  // namespace

// Proves that the file can be written, then listens to the input and, if there is one, to the
// interface. The InputSystem must exist by now, and a UiSystem added later isn't observed.
InputRecorder::InputRecorder(Engine& e, std::filesystem::path f) : engine(e), file(std::move(f)) {
    target = FollowLinks(file, inPlace);
    // The file can be written from the start: a path that cannot be is a mistake
    // of the command line, found before the run rather than after it. A device
    // or a pipe is only opened (a pipe without a reader yet is not refused).
    if (!inPlace) {
        // Nothing is recorded yet, so this puts a valid script with an empty list in place,
        // replacing a file already there.
        if (const std::string why = WriteNow(); !why.empty())
            throw ContentError(file.string() + ": cannot write the recording: " + why);
    } else {
        // Without O_NONBLOCK, opening a pipe for writing would wait for a reader; with it the call
        // fails with ENXIO instead, which is accepted here.
        const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno != ENXIO)
            throw ContentError(file.string() + ": cannot write the recording: " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
    }
    // Catches changes of buttons and axes. The value is copied for each kind, but WriteInputScript
    // writes it only for an axis.
    listener = InputSystem::Of(engine).AddChangeListener([this](const InputChange& c) {
        ScriptAction a;
        a.time = engine.time().unscaledTime;
        a.name = c.name;
        a.value = c.value;
        a.kind = c.kind == InputChange::Kind::Press     ? ScriptAction::Kind::Press
                 : c.kind == InputChange::Kind::Release ? ScriptAction::Kind::Release
                                                        : ScriptAction::Kind::Axis;
        Add(std::move(a));
    });
    if (UiSystem* ui = engine.GetSystem<UiSystem>())
        ui->SetPlayerInputObserver([this, ui](const UiSystem::PlayerInput& in, const UiSystem::PlayerInputResult& r) {
            ScriptAction a;
            a.time = engine.time().unscaledTime;
            using Kind = UiSystem::PlayerInput::Kind;
            switch (in.kind) {
            case Kind::Navigate:
                a.kind = ScriptAction::Kind::Navigate;
                a.name = NameOf(kDirections, in.direction);
                break;
            case Kind::Submit: a.kind = ScriptAction::Kind::Submit; break;
            case Kind::Deselect: a.kind = ScriptAction::Kind::Deselect; break;
            // The remaining kinds are the pointer steps: down, move and up.
            default:
                a.kind = ScriptAction::Kind::Pointer;
                a.name = NameOf(kPointerSteps, in.kind);
                a.pointer = in.pointer;
                // When the result names a control, the path is what gets written, and a replay
                // aims at that control's centre and not at the exact spot.
                a.on = r.control;
                // The lower bound of 1 avoids dividing by zero while the screen has no size. The
                // clamp keeps a pointer dragged outside the window within the 0 to 1 that
                // ReadPointerPlace accepts: x = 2000 on a width of 1920 gives 1.04 and is stored
                // as 1.
                a.at = in.at / glm::max(ui->screenSize(), Vec2(1));
                a.at = glm::clamp(a.at, Vec2(0), Vec2(1));
            }
            // A mouse click on a button: one click on its path, at the release.
            if (a.kind == ScriptAction::Kind::Pointer && a.pointer == UiSystem::kMousePointer) {
                // A press on a control is held back, since only the next mouse steps tell whether
                // it becomes a click. A press still held from before is written out first.
                if (in.kind == Kind::PointerDown && !a.on.empty()) {
                    if (mouseDown) Add(*std::exchange(mouseDown, std::nullopt));
                    mouseDown = a;
                    return;
                }
                // Down and up on the same control, with the interface confirming the click, shrink
                // to one click action carrying the release's time; the held press is dropped.
                if (mouseDown && in.kind == Kind::PointerUp && r.clicked && mouseDown->on == a.on) {
                    mouseDown.reset();
                    a.kind = ScriptAction::Kind::Click;
                    a.name = a.on;
                    Add(std::move(a));
                    return;
                }
                // Any other mouse step, such as a move or a release elsewhere, shows that it was
                // no plain click: the held press goes in under its own earlier time, followed by
                // this step.
                if (mouseDown) Add(*std::exchange(mouseDown, std::nullopt));
            }
            Add(std::move(a));
        });
}

// Systems end together with the engine, other systems perhaps first: touch none.
InputRecorder::~InputRecorder() {
    if (UiSystem* ui = engine.GetSystem<UiSystem>()) ui->SetPlayerInputObserver(nullptr);
    Finish();
}

// Closes the recording with a quit action and writes it. A second call, such as the destructor's
// after an explicit one, adds nothing and returns the last write's outcome.
bool InputRecorder::Finish() {
    if (finished) return !failing;
    finished = true;
    // A press still waiting for its release would otherwise be lost.
    if (mouseDown) Add(*std::exchange(mouseDown, std::nullopt));
    ScriptAction quit;
    quit.time = engine.time().unscaledTime;
    quit.kind = ScriptAction::Kind::Quit;
    recorded.push_back(quit);
    return Write();
}

// For clicks made by code, as in ClickInterfaceObject and PressControlCalling. The path is taken
// now, while the object exists.
void InputRecorder::RecordClick(GameObject& object) {
    ScriptAction a;
    a.time = engine.time().unscaledTime;
    a.kind = ScriptAction::Kind::Click;
    a.name = object.Path();
    Add(std::move(a));
}

// Only adds to the recording; the axis itself isn't set here.
void InputRecorder::RecordAxis(std::string_view axis, float value) {
    ScriptAction a;
    a.time = engine.time().unscaledTime;
    a.kind = ScriptAction::Kind::Axis;
    a.name = std::string(axis);
    a.value = value;
    Add(std::move(a));
}

// Like RecordAxis, this leaves the button itself alone.
void InputRecorder::RecordButton(std::string_view button, bool held) {
    ScriptAction a;
    a.time = engine.time().unscaledTime;
    a.kind = held ? ScriptAction::Kind::Press : ScriptAction::Kind::Release;
    a.name = std::string(button);
    Add(std::move(a));
}

// Kept in time order: a mouse press held back until its release may come after
// later actions.
void InputRecorder::Add(ScriptAction a) {
    // Goes after entries of equal time, so actions of one frame keep the order in which they came.
    // With entries at 1.0 and 2.0, a held press from 1.5 lands between them.
    auto at = std::upper_bound(recorded.begin(), recorded.end(), a.time,
                               [](double t, const ScriptAction& r) { return t < r.time; });
    recorded.insert(at, std::move(a));
    dirty = true;
}

// The pause state is compared once a frame, so a pause and resume within one frame leave no trace.
// A target written in place gets nothing from here, only the whole text at Finish, since a pipe
// can't take back an earlier version.
void InputRecorder::EndFrame() {
    if (engine.IsApplicationPaused() != paused) {
        paused = engine.IsApplicationPaused();
        ScriptAction a;
        a.time = engine.time().unscaledTime;
        a.kind = paused ? ScriptAction::Kind::Pause : ScriptAction::Kind::Resume;
        Add(a);
    }
    // At most once a second of frame time, so that a crash loses little.
    if (!inPlace && dirty && engine.time().unscaledTime - lastWrite >= 1.0) Write();
}

bool InputRecorder::Write() {
    const std::string why = WriteNow();
    // Logged only when writing starts to fail, not at each further try; after a success the next
    // failure is logged again.
    if (!why.empty() && !failing) log::Error("Cannot write the recording to {}: {}", file.string(), why);
    failing = !why.empty();
    return !failing;
}

// Writes the whole recording anew each time and returns the reason for a failure, or an empty
// string. The constructor throws with that reason, while Write logs it.
std::string InputRecorder::WriteNow() {
    lastWrite = engine.time().unscaledTime;
    // Cleared even if the write fails, so the next try waits for another action or for Finish.
    dirty = false;
    std::string text = "{\"_\": \"Recorded by deadaxle --record; replay with --script and the same --seed and "
                       "--fixed-dt.\",\n \"actions\": [";
    const Json list = WriteInputScript(recorded);
    // Puts each action on a line of its own; the comma goes before every entry but the first, so
    // an empty list is still valid JSON.
    for (size_t i = 0; i < list.size(); ++i) text += (i ? ",\n  " : "\n  ") + list[i].dump();
    text += "\n]}\n";
    std::string why;
    if (inPlace) {
        why = WriteFile(file, text);
    } else {
        // The text goes to a neighbouring file that is then renamed over the target. Being in the
        // same directory, it can replace the target in one step, so a crash midway leaves the
        // previous recording whole.
        const std::filesystem::path tmp = target.string() + ".tmp";
        why = WriteFile(tmp, text);
        std::error_code ec;
        if (why.empty()) std::filesystem::rename(tmp, target, ec);
        if (ec) why = ec.message();
        // Clears away the leftover after a failed write or rename; the reason is already kept in
        // why, so reusing ec loses nothing.
        if (!why.empty()) std::filesystem::remove(tmp, ec);
    }
    return why;
}

}  // namespace rt
