/*
 * Forwards what a component asks to its owning object, and a behaviour's routines and delayed
 * calls to EngineAccess with the owner's engine. Apart from SetEnabled, these calls use the owner
 * unchecked, so the component must already hang on an object.
 */
#include "platform/runtime/core/Component.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/EngineAccess.h"

namespace rt {

RT_REFLECT(Component) {}
RT_REFLECT(Behaviour) { t.Field("enabled", &Behaviour::isEnabled); }

Transform& Component::transform() const { return owner->transform(); }
Engine& Component::engine() const { return owner->engine; }
const std::string& Component::name() const { return owner->name; }
bool Component::CompareTag(std::string_view tag) const { return owner->CompareTag(tag); }

void Behaviour::SetEnabled(bool on) {
    // Setting the same value again must not report a change to the engine.
    if (isEnabled == on) return;
    isEnabled = on;
    // Before the behaviour has an owner, or once it is destroyed, only the flag changes.
    if (owner && !destroyed) EngineAccess::OnEnabledChanged(owner->engine, *this);
}

// Not the same as the flag: an enabled behaviour on an inactive object is not live.
bool Behaviour::isActiveAndEnabled() const { return live; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return EngineAccess::StartRoutine(owner->engine, *this, std::move(routine));
}
void Behaviour::StopRoutine(const RoutineHandle& routine) { EngineAccess::StopRoutine(owner->engine, routine); }
void Behaviour::StopAllRoutines() { EngineAccess::StopRoutines(owner->engine, *this); }

void Behaviour::Invoke(const std::string& method, float delaySeconds) {
    // The final 0 is the repeat interval and means a single call, so InvokeRepeating with 0 does
    // the same as this.
    EngineAccess::Invoke(owner->engine, *this, method, delaySeconds, 0);
}
void Behaviour::InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
    EngineAccess::Invoke(owner->engine, *this, method, delaySeconds, repeatSeconds);
}
void Behaviour::CancelInvoke(const std::string& method) { EngineAccess::CancelInvoke(owner->engine, *this, &method); }
// A null name stands for all of this behaviour's delayed calls, here and in IsInvoking.
void Behaviour::CancelInvoke() { EngineAccess::CancelInvoke(owner->engine, *this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return EngineAccess::IsInvoking(owner->engine, *this, &method); }
bool Behaviour::IsInvoking() const { return EngineAccess::IsInvoking(owner->engine, *this, nullptr); }

}  // namespace rt
