/*
 * Runs StaticType() on the rendering component types and drops the results, so the calls matter
 * only for what happens inside them. A component that is to be registered along with these needs
 * its include and its own call here.
 */
#include "platform/runtime/render/RenderTypes.h"

#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/BloodSplatter.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/FigureBounds.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/ParticleSystem.h"

namespace rt {

void RegisterRenderTypes() {
    Camera::StaticType();
    MeshRenderer::StaticType();
    Light::StaticType();
    Environment::StaticType();
    Animator::StaticType();
    ParticleSystem::StaticType();
    Decal::StaticType();
    BloodSplatter::StaticType();
    DecalLayer::StaticType();
    FigureBounds::StaticType();
}

}  // namespace rt
