#include "platform/runtime/render/Environment.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Environment) {
    t.Field("skyColor", &Environment::skyColor);
    t.Field("horizonColor", &Environment::horizonColor);
    t.Field("groundColor", &Environment::groundColor);
    t.Field("ambientSkyColor", &Environment::ambientSkyColor);
    t.Field("ambientGroundColor", &Environment::ambientGroundColor);
    t.Field("ambientIntensity", &Environment::ambientIntensity);
    t.Field("fog", &Environment::fog);
    t.Field("fogColor", &Environment::fogColor);
    t.Field("fogStart", &Environment::fogStart);
    t.Field("fogEnd", &Environment::fogEnd);
}

namespace {
LiveList<Environment>& List() { return CurrentRegistry<LiveList<Environment>>(); }
}  // namespace

// The defaults below belong to no object and were never listed.
Environment::~Environment() {
    if (owner) List().Remove(*this);
}
void Environment::OnEnable() { List().Add(*this); }
void Environment::OnDisable() { List().Remove(*this); }

const Environment& Environment::Current() {
    static const Environment defaults;
    return List().all().empty() ? defaults : *List().all().front();
}

}  // namespace rt
