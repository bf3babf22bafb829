/*
 * Registers a scene's sky, ambient and fog settings with the engine's RenderScene while they are
 * enabled, and lists them for reflection.
 */
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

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

Environment::~Environment() {
    // Covers an object destroyed while still registered, which would leave the render scene with a
    // dangling pointer. The stored scene is used, so no engine lookup happens during destruction.
    if (scene) scene->Remove(*this);
}
void Environment::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void Environment::OnDisable() {
    if (scene) scene->Remove(*this);
}

}  // namespace rt
