#include "platform/runtime/render/Light.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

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

Light::~Light() {
    if (scene) scene->Remove(*this);
}
void Light::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void Light::OnDisable() {
    if (scene) scene->Remove(*this);
}

}  // namespace rt
