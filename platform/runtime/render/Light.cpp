#include "platform/runtime/render/Light.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Light) {
    // "type" names the component's class in content, so the field is "lightType" there.
    t.Field("lightType", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Field("shadows", &Light::shadows);
}

namespace {
LiveList<Light>& List() { return CurrentRegistry<LiveList<Light>>(); }
}  // namespace

Light::~Light() { List().Remove(*this); }
void Light::OnEnable() { List().Add(*this); }
void Light::OnDisable() { List().Remove(*this); }
const std::vector<Light*>& Light::Live() { return List().all(); }

}  // namespace rt
