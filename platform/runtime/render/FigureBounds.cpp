/*
 * Registers a figure's bounding sphere with the engine's RenderScene on enable and takes it out on
 * disable, or on destruction if it is still registered there.
 */
#include "platform/runtime/render/FigureBounds.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

namespace rt {

RT_REFLECT(FigureBounds) {
    t.Field("center", &FigureBounds::center);
    t.Field("radius", &FigureBounds::radius);
}

FigureBounds::~FigureBounds() {
    if (scene) scene->Remove(*this);
}
void FigureBounds::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void FigureBounds::OnDisable() {
    if (scene) scene->Remove(*this);
}

}  // namespace rt
