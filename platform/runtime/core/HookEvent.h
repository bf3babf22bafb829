// Hook events: a design-time list of calls (target object, component, method,
// argument) that a component invokes when something happens, such as a button's
// click, plus listeners added from code at run time. Removing all listeners
// removes only the run-time ones.
//
// In content: "onClick": [{"target": "Canvas/Menu", "component": "QX_UIManager",
// "method": "StartGame"}, {"target": "Canvas/Menu", "component": "GameObject",
// "method": "SetActive", "argument": false}]. A call without "argument" passes the
// value given to Invoke; "argument": {"object": "Canvas/Panel"} passes an object.
// A call with "component" and no "target" goes to the first active object that has
// that component when it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

class Engine;

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // class name, "GameObject" for the object itself, or empty: any
    std::string method;
    Value argument;
    bool usesArgument = false;  // a fixed argument was given in content
    // Written without "target": the call goes to the first active object of the
    // loaded scenes that has `component`, found when the event is invoked. Panels
    // made as templates reach the scene's manager this way.
    bool targetsClass = false;
};

class HookEvent {
public:
    // Runs the design-time calls, then the listeners, each guarded by `engine` (the
    // owner's); calls by class look among that engine's objects.
    void Invoke(Engine& engine, const Value& arg = {});
    uint64_t AddListener(std::function<void(const Value&)> fn);
    void RemoveListener(uint64_t id);
    void RemoveAllListeners();  // the design-time calls stay
    void AddPersistentCall(PersistentCall call) { calls.push_back(std::move(call)); }
    const std::vector<PersistentCall>& persistentCalls() const { return calls; }
    size_t listenerCount() const { return listeners.size(); }

private:
    friend struct FieldCodec<HookEvent>;
    struct Listener {
        uint64_t id;
        std::function<void(const Value&)> fn;
    };
    std::vector<PersistentCall> calls;
    std::vector<Listener> listeners;
    uint64_t lastId = 0;
};

template <> struct FieldCodec<HookEvent> {
    static constexpr FieldKind kind = FieldKind::HookEvent;
    static bool Read(HookEvent& v, const Json& j, ReadContext& ctx);
    static Json Write(const HookEvent& v);
    // Copies carry the design-time calls (targets remapped), never listeners.
    static void Copy(HookEvent& dst, const HookEvent& src, const CopyContext& ctx);
};

// True when CallByName would find `method` on `target`.
bool CanCall(const GameObject& target, const std::string& component, const std::string& method);

// Calls `method` by name on `component` (via its table), or on the object itself
// for "SetActive". Logs an error when there is no such method.
bool CallByName(GameObject& target, const std::string& component, const std::string& method, const Value& arg);

}  // namespace rt
