#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/core/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace rt {

RT_REFLECT(MeshRenderer) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("size", &MeshRenderer::size);
    t.Field("offset", &MeshRenderer::offset);
    t.Field("segments", &MeshRenderer::segments);
    t.Field("flatShading", &MeshRenderer::flatShading);
    t.Field("bevel", &MeshRenderer::bevel);
    t.Field("color", &MeshRenderer::color);
    t.Field("emission", &MeshRenderer::emission);
    t.Field("emissionIntensity", &MeshRenderer::emissionIntensity);
    t.Field("texture", &MeshRenderer::texture);
    t.Field("textureScale", &MeshRenderer::textureScale);
    t.Field("smoothness", &MeshRenderer::smoothness);
    t.Field("castShadows", &MeshRenderer::castShadows);
}

namespace {
LiveList<MeshRenderer>& List() { return CurrentRegistry<LiveList<MeshRenderer>>(); }

// Capsules keep round ends: their proportions pick the mesh, in steps of 0.05 so
// that similar capsules share one.
float CapsuleAspect(Vec3 size) {
    const float width = std::max({std::abs(size.x), std::abs(size.z), 0.0001f});
    const float aspect = std::max(1.0f, std::abs(size.y) / width);
    return std::round(aspect * 20) / 20;
}
}  // namespace

MeshRenderer::~MeshRenderer() { List().Remove(*this); }
void MeshRenderer::OnEnable() { List().Add(*this); }
void MeshRenderer::OnDisable() { List().Remove(*this); }
const std::vector<MeshRenderer*>& MeshRenderer::Live() { return List().all(); }
unsigned long long MeshRenderer::LiveVersion() { return List().version(); }

MeshShape MeshRenderer::shape() const {
    MeshShape s;
    s.kind = mesh;
    const bool round = mesh != MeshKind::Box && mesh != MeshKind::Plane && mesh != MeshKind::BevelBox;
    s.segments = round ? std::clamp(segments, 3, 64) : 0;
    s.flat = round && flatShading;
    if (mesh == MeshKind::Capsule) s.aspect = CapsuleAspect(size);
    // Bevels in steps of 0.01, so that nearly equal parts share one mesh.
    if (mesh == MeshKind::BevelBox) s.bevel = std::clamp(std::round(bevel * 100) / 100, 0.01f, 0.25f);
    return s;
}

MaterialKey MeshRenderer::material() const {
    return MaterialKey{texture};
}

Mat4 MeshRenderer::shapeMatrix() const {
    Vec3 scale = size;
    if (mesh == MeshKind::Capsule) {
        // The unit capsule is 1 tall and 1 / aspect wide.
        const float aspect = CapsuleAspect(size);
        scale = {size.x * aspect, size.y, size.z * aspect};
    }
    return glm::scale(glm::translate(Mat4(1), offset), scale);
}

}  // namespace rt
