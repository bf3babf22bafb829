// [SECTION] Reading and writing scripts
// [SECTION] Objects by path and clicks
// [SECTION] Playing
// [SECTION] Recording
#include "platform/runtime/input/InputScript.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/ui/Button.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Reading and writing scripts
// ---------------------------------------------------------------------------

namespace {

struct KindName {
    ScriptAction::Kind kind;
    const char* key;
};
constexpr KindName kKinds[] = {
    {ScriptAction::Kind::Press, "press"},   {ScriptAction::Kind::Release, "release"},
    {ScriptAction::Kind::Tap, "tap"},       {ScriptAction::Kind::Axis, "axis"},
    {ScriptAction::Kind::Click, "click"},   {ScriptAction::Kind::Pause, "pause"},
    {ScriptAction::Kind::Resume, "resume"}, {ScriptAction::Kind::Report, "report"},
    {ScriptAction::Kind::Quit, "quit"},
};

const char* KeyOf(ScriptAction::Kind k) {
    for (const KindName& n : kKinds)
        if (n.kind == k) return n.key;
    return "?";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<ScriptAction> ParseInputScript(const Json& document, const std::string& source, InputSystem& input) {
    ReadContext ctx;
    ctx.source = source;
    const Json* list = &document;
    if (document.is_object()) {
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
        ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
        const Json& j = (*list)[i];
        if (!j.is_object()) {
            ctx.Problem("expected an action object");
            continue;
        }
        ScriptAction a;
        if (!j.contains("time") || !j["time"].is_number() || !std::isfinite(j["time"].get<double>()) ||
            j["time"].get<double>() < 0) {
            ReadContext::Scope scope(ctx, "time");
            ctx.Problem("expected a time in seconds, 0 or more");
        } else {
            a.time = j["time"].get<double>();
        }
        int kinds = 0;
        for (const KindName& k : kKinds) {
            if (!j.contains(k.key)) continue;
            ++kinds;
            a.kind = k.kind;
            ReadContext::Scope scope(ctx, k.key);
            const Json& v = j[k.key];
            const bool flag = k.kind == ScriptAction::Kind::Pause || k.kind == ScriptAction::Kind::Resume ||
                              k.kind == ScriptAction::Kind::Quit;
            if (flag) {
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
            if (button && !Contains(buttons, a.name)) ctx.Problem("no input button \"" + a.name + "\" in input.json");
            if (k.kind == ScriptAction::Kind::Axis && !Contains(axes, a.name))
                ctx.Problem("no input axis \"" + a.name + "\" in input.json");
        }
        if (kinds != 1) ctx.Problem("an action needs exactly one of press, release, tap, axis, click, pause, resume, report, quit");
        if (a.kind == ScriptAction::Kind::Axis) {
            ReadContext::Scope scope(ctx, "value");
            if (!j.contains("value") || !j["value"].is_number() || std::abs(j["value"].get<double>()) > 1)
                ctx.Problem("expected a value from -1 to 1");
            else a.value = j["value"].get<float>();
        }
        out.push_back(std::move(a));
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return out;
}

Json WriteInputScript(const std::vector<ScriptAction>& actions) {
    Json list = Json::array();
    for (const ScriptAction& a : actions) {
        Json j;
        j["time"] = a.time;
        switch (a.kind) {
            case ScriptAction::Kind::Pause:
            case ScriptAction::Kind::Resume:
            case ScriptAction::Kind::Quit: j[KeyOf(a.kind)] = true; break;
            case ScriptAction::Kind::Axis:
                j["axis"] = a.name;
                j["value"] = a.value;
                break;
            default: j[KeyOf(a.kind)] = a.name;
        }
        list.push_back(std::move(j));
    }
    return list;
}

// ---------------------------------------------------------------------------
// [SECTION] Objects by path and clicks
// ---------------------------------------------------------------------------

GameObject* FindObjectByPath(Engine& engine, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Scene* scene : {&engine.scenes().GetActiveScene(), &engine.scenes().DontDestroyOnLoadScene()})
        for (GameObject* o : scene->GetRootGameObjects()) {
            if (o->name != root) continue;
            if (rest.empty()) return o;
            if (Transform* t = o->transform().Find(rest)) return &t->gameObject();
        }
    return nullptr;
}

bool ClickInterfaceObject(GameObject& object) {
    if (!object.activeInHierarchy()) {
        log::Warning("Script: \"{}\" is not shown; the click does not land", object.Path());
        return false;
    }
    if (Button* button = object.GetComponent<Button>()) {
        if (!button->Press()) log::Warning("Script: \"{}\" is not interactable; the click does nothing", object.Path());
        return true;
    }
    for (const auto& c : object.components()) {
        const FieldInfo* f = c->Type().FindField("onClick");
        if (f && f->kind == FieldKind::HookEvent) {
            static_cast<HookEvent*>(f->address(c.get()))->Invoke();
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

bool PressControlCalling(std::string_view method) {
    for (Button* b : FindObjectsOfType<Button>())
        for (const PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == method && b->IsInteractable()) return b->Press();
    return false;
}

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

std::vector<ScriptAction> ScriptPlayer::Load(const std::filesystem::path& file, InputSystem& input) {
    return ParseInputScript(ReadJsonFile(file), file.string(), input);
}

void ScriptPlayer::PollInput() {
    InputSystem& input = InputSystem::Of(engine);
    for (const std::string& name : taps) input.SetButton(name, false);
    taps.clear();
    // A hair of slack so that times written from this clock compare equal.
    const double now = engine.time().unscaledTime + 1e-9;
    while (next < actions.size() && actions[next].time <= now) Run(actions[next++]);
}

void ScriptPlayer::Run(const ScriptAction& a) {
    InputSystem& input = InputSystem::Of(engine);
    switch (a.kind) {
        case ScriptAction::Kind::Press: input.SetButton(a.name, true); break;
        case ScriptAction::Kind::Release: input.SetButton(a.name, false); break;
        case ScriptAction::Kind::Tap:
            input.SetButton(a.name, true);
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
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Recording
// ---------------------------------------------------------------------------

InputRecorder::InputRecorder(Engine& e, std::filesystem::path f) : engine(e), file(std::move(f)) {
    listener = InputSystem::Of(engine).AddChangeListener([this](const InputChange& c) {
        ScriptAction a;
        a.time = engine.time().unscaledTime;
        a.name = c.name;
        a.value = c.value;
        a.kind = c.kind == InputChange::Kind::Press     ? ScriptAction::Kind::Press
                 : c.kind == InputChange::Kind::Release ? ScriptAction::Kind::Release
                                                        : ScriptAction::Kind::Axis;
        recorded.push_back(std::move(a));
        dirty = true;
    });
    Write();  // the file exists, and its folder is writable, from the start
}

// Systems end together with the engine, other systems perhaps first: touch none.
InputRecorder::~InputRecorder() {
    ScriptAction quit;
    quit.time = engine.time().unscaledTime;
    quit.kind = ScriptAction::Kind::Quit;
    recorded.push_back(quit);
    Write();
}

void InputRecorder::RecordClick(GameObject& object) {
    ScriptAction a;
    a.time = engine.time().unscaledTime;
    a.kind = ScriptAction::Kind::Click;
    a.name = object.Path();
    recorded.push_back(std::move(a));
    dirty = true;
}

void InputRecorder::EndFrame() {
    if (engine.IsApplicationPaused() != paused) {
        paused = engine.IsApplicationPaused();
        ScriptAction a;
        a.time = engine.time().unscaledTime;
        a.kind = paused ? ScriptAction::Kind::Pause : ScriptAction::Kind::Resume;
        recorded.push_back(a);
        dirty = true;
    }
    // At most once a second of frame time, so that a crash loses little.
    if (dirty && engine.time().unscaledTime - lastWrite >= 1.0) Write();
}

void InputRecorder::Write() {
    lastWrite = engine.time().unscaledTime;
    dirty = false;
    std::string text = "{\"_\": \"Recorded by deadaxle --record; replay with --script and the same --seed and "
                       "--fixed-dt.\",\n \"actions\": [";
    const Json list = WriteInputScript(recorded);
    for (size_t i = 0; i < list.size(); ++i) text += (i ? ",\n  " : "\n  ") + list[i].dump();
    text += "\n]}\n";
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            log::Error("Cannot write the recording to {}", file.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) log::Error("Cannot write the recording to {}: {}", file.string(), ec.message());
}

}  // namespace rt
