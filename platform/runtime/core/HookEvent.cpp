/*
 * Runs calls that are stored as data (object, component, method name, argument) and converts them
 * to and from JSON. Read builds the list of calls and leaves the object references to callbacks
 * that fill them in; Invoke then sends each call that has a target through CallByName, which looks
 * the method up in the component's type table, and runs the code-added listeners last. CanCall
 * repeats CallByName's lookup without calling, so that Read can report a broken binding, and the
 * two have to change together. Write and Copy handle the design-time calls only.
 */
#include "platform/runtime/core/HookEvent.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"

namespace rt {

// Returns true once the method has been invoked, whatever happens inside the guarded call. With an
// empty `component`, the first component in list order whose class has the method gets the call,
// except that "SetActive" goes to the object itself before any component is looked at.
bool CallByName(GameObject& target, const std::string& component, const std::string& method, const Value& arg) {
    if (component == "GameObject" || (component.empty() && method == "SetActive")) {
        if (method == "SetActive") {
            target.SetActive(arg.AsBool());
            return true;
        }
        log::Error("GameObject has no method {} (on {})", method, target.name);
        return false;
    }
    for (const auto& c : target.components()) {
        if (!component.empty() && c->Type().name != component) continue;
        const MethodInfo* m = c->Type().FindMethod(method);
        if (!m) continue;
        // The first component with the method decides: if its argument does not fit, the search
        // ends here and no later component is tried.
        if (!arg.ConvertsTo(m->argument)) {
            log::Error("{}.{} on {} takes another kind of argument", c->Type().name, method, target.name);
            return false;
        }
        target.engine().Guard(&target, method.c_str(), [&] { m->invoke(c.get(), arg); });
        // Leaving right after the call means the loop never resumes over a component list that the
        // method may have changed.
        return true;
    }
    log::Error("No method {}{}{} on {}", component, component.empty() ? "" : ".", method, target.name);
    return false;
}

namespace {
// An unknown class returns null without a log line here, while a known class with no active object
// logs a warning. Invoke skips the call in both cases.
GameObject* FirstActiveWith(Engine& engine, const std::string& component) {
    const TypeInfo* type = types::Find(component);
    if (!type) return nullptr;
    for (GameObject* o : engine.Objects())
        if (o->activeInHierarchy() && o->GetComponent(*type)) return o;
    log::Warning("No active {} for a call of a hook event", component);
    return nullptr;
}
}  // namespace

// Checks names only, not the argument's kind, so CallByName can still refuse a call that passes
// here.
bool CanCall(const GameObject& target, const std::string& component, const std::string& method) {
    if (method == "SetActive" && (component.empty() || component == "GameObject")) return true;
    for (const auto& c : target.components())
        if ((component.empty() || c->Type().name == component) && c->Type().FindMethod(method)) return true;
    return false;
}

void HookEvent::Invoke(Engine& engine, const Value& arg) {
    // Copies, so that a call may change this event (a click that closes its panel).
    const std::vector<PersistentCall> persistent = calls;
    for (const PersistentCall& c : persistent) {
        // The target is looked up just before its own call, so an object destroyed or deactivated
        // by an earlier call in the list is already taken into account.
        GameObject* t = c.targetsClass ? FirstActiveWith(engine, c.component) : c.target.Get();
        if (!t) continue;
        CallByName(*t, c.component, c.method, c.usesArgument ? c.argument : arg);
    }
    // Copied after the design-time calls have run: a listener that one of those adds still runs in
    // this Invoke, while one added or removed by another listener counts from the next.
    const std::vector<Listener> runtime = listeners;
    for (const Listener& l : runtime) engine.Guard(nullptr, "Hook event listener", [&] { l.fn(arg); });
}

// Ids start at 1 and are not reused, even after RemoveAllListeners, so an old id cannot remove a
// newer listener.
uint64_t HookEvent::AddListener(std::function<void(const Value&)> fn) {
    listeners.push_back({++lastId, std::move(fn)});
    return lastId;
}

void HookEvent::RemoveListener(uint64_t id) {
    std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void HookEvent::RemoveAllListeners() { listeners.clear(); }

// Returns false, with the event untouched, only when the value is not a list. A malformed entry is
// reported and left out, and the rest still load.
bool FieldCodec<HookEvent>::Read(HookEvent& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.Problem("expected a list of calls, found " + detail::JsonTypeName(j));
        return false;
    }
    v.calls.clear();
    v.calls.reserve(j.size());  // the deferred resolutions below point into this list
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("method") || !c["method"].is_string()) {
            ctx.Problem("a call needs \"target\" and \"method\"");
            continue;
        }
        PersistentCall call;
        call.method = c["method"].get<std::string>();
        if (c.contains("component")) {
            ReadContext::Scope component(ctx, "component");
            if (!c["component"].is_string()) {
                ctx.Problem("expected a component class name, found " + detail::JsonTypeName(c["component"]));
                continue;
            }
            call.component = c["component"].get<std::string>();
        }
        if (c.contains("argument")) {
            const Json& a = c["argument"];
            // Set before the kind is checked: an argument of an unsupported kind is reported, yet
            // the call still counts as having a fixed argument and does not fall back to the one
            // given to Invoke.
            call.usesArgument = true;
            // Integers are tested before numbers in general, because is_number() is true for both:
            // 3 becomes an int, 3.0 a float.
            if (a.is_boolean()) call.argument = a.get<bool>();
            else if (a.is_number_integer()) call.argument = int(a.get<int64_t>());
            else if (a.is_number()) call.argument = a.get<float>();
            else if (a.is_string()) call.argument = a.get<std::string>();
            else if (!(a.is_object() && a.contains("object")))
                ctx.Problem("an argument is a boolean, a number, a text or {\"object\": path}");
        }
        // Problems found here do not drop the call. Without a component name there is nothing to
        // check yet; that waits until the target is known.
        if (call.component == "GameObject") {
            if (call.method != "SetActive") ctx.Problem("GameObject has no method \"" + call.method + "\"");
        } else if (!call.component.empty()) {
            const TypeInfo* type = types::Find(call.component);
            if (!type) ctx.Problem("unknown component class \"" + call.component + "\"");
            else if (!type->FindMethod(call.method)) ctx.Problem(call.component + " has no method \"" + call.method + "\"");
        }
        v.calls.push_back(std::move(call));
        // The position in `calls`, which falls behind `i` once an entry is skipped: if entry 0 is
        // malformed, entry 1 is stored at index 0 but still reported as "[1]". The callbacks keep
        // this index and the event's address, so the event must not move, nor its calls be
        // reordered, until they have run.
        const size_t index = v.calls.size() - 1;
        HookEvent* event = &v;
        if (c.contains("argument") && c["argument"].is_object() && c["argument"].contains("object")) {
            // An object argument (a panel to open, a pressed image) is a path like a target.
            ReadContext::Scope argumentScope(ctx, "argument");
            detail::ReadObjectReference(c["argument"]["object"], ctx,
                                        [event, index](GameObject* o) { event->calls[index].argument = Value(o); });
        }
        const std::string& component = v.calls.back().component;
        // "GameObject" is left out because it names the object itself, not a class to search for,
        // so such a call still needs a target.
        if (!c.contains("target") && !component.empty() && component != "GameObject") {
            v.calls.back().targetsClass = true;
            continue;
        }
        ReadContext::Scope targetScope(ctx, "target");
        ReadContext* context = &ctx;
        // The path is saved as text because the scopes that make it up have closed by the time a
        // deferred callback reports a problem.
        const std::string where = ctx.PathText();
        // Once the target exists, the call must find its method there: a broken
        // binding is reported with the file now, not on the first click.
        detail::ReadObjectReference(c.value("target", Json()), ctx, [event, index, context, where](GameObject* o) {
            PersistentCall& bound = event->calls[index];
            bound.target = o;
            if (o && !CanCall(*o, bound.component, bound.method))
                context->ProblemAt(where, o->name + " has no component with the method \"" + bound.method + "\"" +
                                              (bound.component.empty() ? "" : " (" + bound.component + ")"));
        });
    }
    return true;
}

Json FieldCodec<HookEvent>::Write(const HookEvent& v) {
    Json out = Json::array();
    for (const PersistentCall& c : v.calls) {
        Json e{{"method", c.method}};
        // Leaving "target" out is what makes Read set targetsClass again, so a call by class
        // survives a round trip.
        if (!c.targetsClass) e["target"] = detail::WriteObjectReference(c.target.Get());
        if (!c.component.empty()) e["component"] = c.component;
        if (c.usesArgument) {
            switch (c.argument.Kind()) {
            case ValueKind::Bool: e["argument"] = c.argument.AsBool(); break;
            case ValueKind::Int: e["argument"] = c.argument.AsInt(); break;
            case ValueKind::Float: e["argument"] = c.argument.AsFloat(); break;
            // Wrapped in {"object": ...} because Read would take a bare path for a text argument.
            case ValueKind::Object: e["argument"] = Json{{"object", detail::WriteObjectReference(c.argument.AsObject())}}; break;
            default: e["argument"] = c.argument.AsString(); break;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Replaces the calls of `dst` but leaves its own listeners in place. Object arguments are remapped
// like targets; calls by class need no remapping, since they look up their object when invoked.
void FieldCodec<HookEvent>::Copy(HookEvent& dst, const HookEvent& src, const CopyContext& ctx) {
    dst.calls = src.calls;
    for (PersistentCall& c : dst.calls) {
        c.target = ctx.Map(c.target.Get());
        if (c.argument.Kind() == ValueKind::Object) c.argument = Value(ctx.Map(c.argument.AsObject()));
    }
}

}  // namespace rt
