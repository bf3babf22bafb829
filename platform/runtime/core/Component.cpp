#include "platform/runtime/core/Component.h"

#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Component) {}
RT_REFLECT(Behaviour) { t.Field("enabled", &Behaviour::isEnabled); }

Transform& Component::transform() const { return owner->transform(); }
const std::string& Component::name() const { return owner->name; }
bool Component::CompareTag(std::string_view tag) const { return owner->CompareTag(tag); }

void Behaviour::SetEnabled(bool on) {
    if (isEnabled == on) return;
    isEnabled = on;
    if (owner && !destroyed) owner->engine.OnEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return live; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return owner->engine.StartRoutine(*this, std::move(routine));
}
void Behaviour::StopRoutine(const RoutineHandle& routine) { owner->engine.StopRoutine(routine); }
void Behaviour::StopAllRoutines() { owner->engine.StopRoutines(*this); }

void Behaviour::Invoke(const std::string& method, float delaySeconds) {
    owner->engine.Invoke(*this, method, delaySeconds, 0);
}
void Behaviour::InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
    owner->engine.Invoke(*this, method, delaySeconds, repeatSeconds);
}
void Behaviour::CancelInvoke(const std::string& method) { owner->engine.CancelInvoke(*this, &method); }
void Behaviour::CancelInvoke() { owner->engine.CancelInvoke(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return owner->engine.IsInvoking(*this, &method); }
bool Behaviour::IsInvoking() const { return owner->engine.IsInvoking(*this, nullptr); }

}  // namespace rt
