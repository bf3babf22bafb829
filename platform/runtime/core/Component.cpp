#include "platform/runtime/core/Component.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/EngineAccess.h"

namespace rt {

RT_REFLECT(Component) {}
RT_REFLECT(Behaviour) { t.Field("enabled", &Behaviour::isEnabled); }

Transform& Component::transform() const { return owner->transform(); }
Engine& Component::engine() const { return owner->engine(); }

GameObject* Component::Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent) const {
    return engine().Instantiate(original, position, rotation, parent);
}
GameObject* Component::Instantiate(GameObject& original, Transform* parent) const {
    return engine().Instantiate(original, parent);
}
void Component::Destroy(GameObject* object, float delaySeconds) const { engine().Destroy(object, delaySeconds); }
void Component::Destroy(Component* component, float delaySeconds) const { engine().Destroy(component, delaySeconds); }
void Component::DontDestroyOnLoad(GameObject* object) const { engine().DontDestroyOnLoad(object); }
const std::string& Component::name() const { return owner->name; }
bool Component::CompareTag(std::string_view tag) const { return owner->CompareTag(tag); }

void Behaviour::SetEnabled(bool on) {
    if (isEnabled == on) return;
    isEnabled = on;
    if (owner && !destroyed) EngineAccess::OnEnabledChanged(owner->home, *this);
}

bool Behaviour::isActiveAndEnabled() const { return live; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return EngineAccess::StartRoutine(owner->home, *this, std::move(routine));
}
void Behaviour::StopRoutine(const RoutineHandle& routine) { EngineAccess::StopRoutine(owner->home, routine); }
void Behaviour::StopAllRoutines() { EngineAccess::StopRoutines(owner->home, *this); }

void Behaviour::Invoke(const std::string& method, float delaySeconds) {
    EngineAccess::Invoke(owner->home, *this, method, delaySeconds, 0);
}
void Behaviour::InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
    EngineAccess::Invoke(owner->home, *this, method, delaySeconds, repeatSeconds);
}
void Behaviour::CancelInvoke(const std::string& method) { EngineAccess::CancelInvoke(owner->home, *this, &method); }
void Behaviour::CancelInvoke() { EngineAccess::CancelInvoke(owner->home, *this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return EngineAccess::IsInvoking(owner->home, *this, &method); }
bool Behaviour::IsInvoking() const { return EngineAccess::IsInvoking(owner->home, *this, nullptr); }

}  // namespace rt
