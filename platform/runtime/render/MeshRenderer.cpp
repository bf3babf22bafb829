#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace rt {

RT_REFLECT(MeshRenderer) {
    t.Field("mesh", &MeshRenderer::meshKind);
    t.Field("size", &MeshRenderer::shapeSize);
    t.Field("offset", &MeshRenderer::shapeOffset);
    t.Field("segments", &MeshRenderer::roundSegments);
    t.Field("flatShading", &MeshRenderer::flat);
    t.Field("bevel", &MeshRenderer::bevelShare);
    t.Field("color", &MeshRenderer::baseColor);
    t.Field("emission", &MeshRenderer::glowColor);
    t.Field("emissionIntensity", &MeshRenderer::glowIntensity);
    t.Field("texture", &MeshRenderer::pattern);
    t.Field("textureScale", &MeshRenderer::patternScale);
    t.Field("smoothness", &MeshRenderer::gloss);
    t.Field("castShadows", &MeshRenderer::casts);
    t.Field("rim", &MeshRenderer::rimColor);
}

namespace {

// Capsules keep round ends: their proportions pick the mesh, in steps of 0.05 so
// that similar capsules share one.
float CapsuleAspect(Vec3 size) {
    // The floor keeps a zero width from dividing by zero. A size of (0.5, 1.23, 0.4) gives 1.23 /
    // 0.5 = 2.46, rounded to 2.45.
    const float width = std::max({std::abs(size.x), std::abs(size.z), 0.0001f});
    const float aspect = std::max(1.0f, std::abs(size.y) / width);
    return std::round(aspect * 20) / 20;
}
}  // namespace

MeshRenderer::~MeshRenderer() {
    // Listed as changed while away: only the fed scene lists it.
    if (RenderScene* s = scene ? scene : changedSlot >= 0 ? RenderScene::Of(engine()) : nullptr) s->Destroyed(*this);
}

// While away it reaches the scene through its engine, when the scene may have
// kept a record of it.
void MeshRenderer::Changed() {
    if (scene) scene->Changed(*this);
    else if (gatherSlot != ~0u)
        if (RenderScene* s = RenderScene::Of(engine())) s->Changed(*this);
}

void MeshRenderer::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void MeshRenderer::OnDisable() {
    if (scene) scene->Remove(*this);
}

MeshShape MeshRenderer::shape() const {
    MeshShape s;
    s.kind = meshKind;
    const bool round = meshKind != MeshKind::Box && meshKind != MeshKind::Plane && meshKind != MeshKind::BevelBox;
    // Shapes without round sides get 0, so that a leftover segment count does not split equal
    // meshes.
    s.segments = round ? std::clamp(roundSegments, 3, 64) : 0;
    s.flat = round && flat;
    if (meshKind == MeshKind::Capsule) s.aspect = CapsuleAspect(shapeSize);
    // Bevels in steps of 0.01, so that nearly equal parts share one mesh.
    if (meshKind == MeshKind::BevelBox) s.bevel = std::clamp(std::round(bevelShare * 100) / 100, 0.01f, 0.25f);
    return s;
}

MaterialKey MeshRenderer::material() const {
    return MaterialKey{pattern};
}

Mat4 MeshRenderer::shapeMatrix() const {
    Vec3 scale = shapeSize;
    if (meshKind == MeshKind::Capsule) {
        // The unit capsule is 1 tall and 1 / aspect wide.
        const float aspect = CapsuleAspect(shapeSize);
        // For size (1, 2, 1) the aspect is 2 and the unit capsule is 0.5 wide, so a scale of 2
        // brings it to width 1.
        scale = {shapeSize.x * aspect, shapeSize.y, shapeSize.z * aspect};
    }
    return glm::scale(glm::translate(Mat4(1), shapeOffset), scale);
}

}  // namespace rt
