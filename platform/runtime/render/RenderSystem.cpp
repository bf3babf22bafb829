// [SECTION] Creation and tables
// [SECTION] Gathering a frame
// [SECTION] Drawing
#include "platform/runtime/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/GlRenderer.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/runtime/render/Window.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Creation and tables
// ---------------------------------------------------------------------------

namespace {

unsigned NextTableId() {
    static unsigned next = 0;
    return ++next;
}

Vec3 Linear(const Color& c) { return glm::pow(glm::max(Vec3(c.r, c.g, c.b), Vec3(0)), Vec3(2.2f)); }

// The six planes of a view-projection volume, for sphere tests.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        planes[0] = row(3) + row(0);
        planes[1] = row(3) - row(0);
        planes[2] = row(3) + row(1);
        planes[3] = row(3) - row(1);
        planes[4] = row(3) + row(2);
        planes[5] = row(3) - row(2);
        for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
    }
    bool Sees(Vec3 centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// The sun's view of the part of the camera's view within `distance`: an
// orthographic box around the slice's bounding sphere, snapped to whole texels so
// that shadows do not shimmer while the camera moves.
Mat4 SunMatrix(const Camera& camera, float aspect, float distance, Vec3 sunDirection, int mapSize) {
    const Transform& t = camera.transform();
    const float n = std::max(camera.nearClipPlane, 0.01f);
    const float f = std::max(std::min(distance, camera.farClipPlane), n + 0.1f);
    const float tanY = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.1f, 179.0f)) * 0.5f);
    const float k2 = tanY * tanY * (1 + aspect * aspect);
    const float along = std::min(f, (1 + k2) * (f + n) * 0.5f);
    const float radius = std::ceil(std::sqrt((f - along) * (f - along) + f * f * k2));
    const Vec3 centre = t.position() + t.forward() * along;

    const Vec3 dir = math::Normalized(sunDirection);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAt(Vec3(0), dir, up);
    Vec3 c = Vec3(view * Vec4(centre, 1));
    const float texel = 2 * radius / float(mapSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float casters = 120;  // metres towards the sun from which tall things still cast
    const Mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                       -c.z - radius - casters, -c.z + radius);
    return projection * view;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, Window* window) : window(window), tableId(NextTableId()) {
    const auto& assets = engine.config().assetsDir;
    if (!assets.empty()) {
        const auto file = assets / "quality.json";
        if (std::filesystem::exists(file)) QualitySettings::Load(file);
        else log::Warning("{} is missing: every quality level uses the default settings", file.string());
    }
    if (!window) return;
    gpu = std::make_unique<GlRenderer>();
    std::string error;
    if (!gpu->Init(error)) throw std::runtime_error("The renderer cannot start: " + error);
    overlayId = window->AddOverlay(0, [this] { DrawScene(); });
    closeId = window->AddCloseListener([this] {
        gpu.reset();
        this->window = nullptr;
    });
}

RenderSystem::~RenderSystem() {
    if (window && Window::Get() == window) {
        window->RemoveOverlay(overlayId);
        window->RemoveCloseListener(closeId);
    }
    gpu.reset();
}

uint32_t RenderSystem::MeshId(const MeshShape& shape) {
    auto [it, added] = meshIds.try_emplace(shape, uint32_t(meshes.size()));
    if (added) meshes.push_back(shape);
    return it->second;
}

uint32_t RenderSystem::MaterialId(const MaterialKey& material) {
    auto [it, added] = materialIds.try_emplace(material, uint32_t(materials.size()));
    if (added) materials.push_back(material);
    return it->second;
}

// ---------------------------------------------------------------------------
// [SECTION] Gathering a frame
// ---------------------------------------------------------------------------

void RenderSystem::Gather(const Camera& camera, Vec2 targetSize, RenderFrame& f) {
    const QualityLevel& quality = settings();
    const float aspect = targetSize.x / std::max(targetSize.y, 1.0f);
    const Transform& ct = camera.transform();
    f.view = camera.viewMatrix();
    f.projection = camera.projectionMatrix(aspect);
    f.cameraPosition = ct.position();
    f.cameraRight = ct.right();
    f.cameraUp = ct.up();
    f.drawSky = camera.clearFlags == CameraClear::Sky;
    f.clearColor = {camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1};

    const Environment& env = Environment::Current();
    f.skyColor = Linear(env.skyColor);
    f.horizonColor = Linear(env.horizonColor);
    f.groundColor = Linear(env.groundColor);
    f.ambientSky = Linear(env.ambientSkyColor) * env.ambientIntensity;
    f.ambientGround = Linear(env.ambientGroundColor) * env.ambientIntensity;
    f.fog = env.fog;
    f.fogColor = Linear(env.fogColor);
    f.fogStart = env.fogStart;
    f.fogEnd = std::max(env.fogEnd, env.fogStart + 0.01f);

    const Frustum view(f.projection * f.view);

    // Lights: the brightest directional one is the sun; point and spot lights that
    // can reach the view, nearest first.
    f.sun = false;
    f.shadows = false;
    f.lights.clear();
    float sunIntensity = -1;
    const Light* sun = nullptr;
    std::vector<std::pair<float, PointLightData>> candidates;
    for (const Light* light : Light::Live()) {
        if (!camera.cullingMask.Contains(light->gameObject().layer) || light->intensity <= 0) continue;
        const Transform& lt = light->transform();
        if (light->type == LightType::Directional) {
            if (light->intensity > sunIntensity) {
                sunIntensity = light->intensity;
                sun = light;
            }
            continue;
        }
        PointLightData d;
        d.position = lt.position();
        d.range = std::max(light->range, 0.01f);
        if (!view.Sees(d.position, d.range)) continue;
        d.color = Linear(light->color) * light->intensity;
        d.spot = light->type == LightType::Spot;
        d.direction = lt.forward();
        const float half = glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f)) * 0.5f;
        d.cosOuter = std::cos(half);
        d.cosInner = std::cos(half * 0.7f);
        candidates.emplace_back(math::Distance(d.position, f.cameraPosition) - d.range, d);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t lightCount = std::min(candidates.size(), size_t(std::max(quality.maxLights, 0)));
    for (size_t i = 0; i < lightCount; ++i) f.lights.push_back(candidates[i].second);
    if (sun) {
        f.sun = true;
        f.sunDirection = sun->transform().forward();
        f.sunColor = Linear(sun->color) * sun->intensity;
        f.shadows = sun->shadows && quality.shadows;
        if (f.shadows)
            f.lightViewProjection = SunMatrix(camera, aspect, quality.shadowDistance, f.sunDirection, quality.shadowMapSize);
    }
    const Frustum sunView(f.lightViewProjection);

    // Meshes, culled against the view (and the sun's view for casters), walked in
    // batch order: the order is sorted again only when renderers come or go or
    // change mesh or material, and a renderer whose object has not moved keeps its
    // instance matrix and bounds.
    bool reorder = MeshRenderer::LiveVersion() != sortedVersion || sorted.size() != MeshRenderer::Live().size();
    for (MeshRenderer* r : MeshRenderer::Live()) {
        const MeshShape shape = r->shape();
        const MaterialKey material = r->material();
        if (r->tableId != tableId || !(r->idShape == shape) || !(r->idMaterial == material)) {
            r->tableId = tableId;
            r->idShape = shape;
            r->idMaterial = material;
            r->meshId = MeshId(shape);
            r->materialId = MaterialId(material);
            reorder = true;
        }
    }
    if (reorder) {
        sorted = MeshRenderer::Live();
        std::stable_sort(sorted.begin(), sorted.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
            return a->meshId != b->meshId ? a->meshId < b->meshId : a->materialId < b->materialId;
        });
        sortedVersion = MeshRenderer::LiveVersion();
    }
    f.instances.clear();
    f.batches.clear();
    f.shadowInstances.clear();
    f.shadowBatches.clear();
    const auto add = [](std::vector<InstanceData>& instances, std::vector<Batch>& batches, uint32_t mesh,
                        uint32_t material, const InstanceData& instance) {
        if (batches.empty() || batches.back().mesh != mesh || batches.back().material != material)
            batches.push_back({mesh, material, uint32_t(instances.size()), 0});
        instances.push_back(instance);
        ++batches.back().count;
    };
    for (MeshRenderer* r : sorted) {
        GameObject& o = r->gameObject();
        if (!camera.cullingMask.Contains(o.layer)) continue;
        bool reshape = false;
        if (!r->hasShapeMatrix || r->shapeSizeOf != r->size || r->shapeOffsetOf != r->offset || r->shapeKindOf != r->mesh) {
            r->hasShapeMatrix = true;
            r->shapeSizeOf = r->size;
            r->shapeOffsetOf = r->offset;
            r->shapeKindOf = r->mesh;
            r->cachedShapeMatrix = r->shapeMatrix();
            reshape = true;
        }
        const Transform& t = o.transform();
        const unsigned long long version = t.worldVersion();
        if (reshape || version != r->modelOfVersion) {
            r->modelOfVersion = version;
            const Mat4& m = r->cachedModel = t.localToWorld() * r->cachedShapeMatrix;
            r->cachedCentre = Vec3(m[3]);
            r->cachedRadius = 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) + glm::dot(Vec3(m[1]), Vec3(m[1])) +
                                               glm::dot(Vec3(m[2]), Vec3(m[2])));
        }
        const bool seen = view.Sees(r->cachedCentre, r->cachedRadius);
        const bool casts = f.shadows && r->castShadows && sunView.Sees(r->cachedCentre, r->cachedRadius);
        if (!seen && !casts) continue;
        if (!r->hasLinear || !(r->linearOf == r->color) || !(r->linearEmissionOf == r->emission) ||
            r->linearIntensityOf != r->emissionIntensity || r->linearScaleOf != r->textureScale ||
            r->linearSmoothnessOf != r->smoothness) {
            r->hasLinear = true;
            r->linearOf = r->color;
            r->linearEmissionOf = r->emission;
            r->linearIntensityOf = r->emissionIntensity;
            r->linearScaleOf = r->textureScale;
            r->linearSmoothnessOf = r->smoothness;
            r->linearColor = Vec4(Linear(r->color), r->textureScale);
            r->linearEmission = Vec4(Linear(r->emission) * std::max(r->emissionIntensity, 0.0f),
                                     std::clamp(r->smoothness, 0.0f, 1.0f));
        }
        const InstanceData instance{r->cachedModel, r->linearColor, r->linearEmission};
        if (seen) add(f.instances, f.batches, r->meshId, r->materialId, instance);
        // The sun's depth map needs no material: its casters batch by mesh alone.
        if (casts) add(f.shadowInstances, f.shadowBatches, r->meshId, 0, instance);
    }

    // Particles: alpha-blended ones back to front, then additive ones in any order.
    f.particles.clear();
    std::vector<std::pair<float, ParticleInstance>> alpha;
    std::vector<ParticleInstance> additive;
    for (const ParticleSystem* ps : ParticleSystem::Live()) {
        if (ps->particles().empty() || !camera.cullingMask.Contains(ps->gameObject().layer)) continue;
        const Transform& t = ps->transform();
        const bool local = ps->simulationSpace == ParticleSpace::Local;
        for (const auto& p : ps->particles()) {
            ParticleInstance pi;
            const Vec3 position = local ? t.TransformPoint(p.position) : p.position;
            const Vec3 velocity = local ? t.TransformDirection(p.velocity) : p.velocity;
            const Color c = ps->ColorOf(p);
            pi.positionSize = Vec4(position, ps->SizeOf(p));
            pi.color = Vec4(Linear(c), std::clamp(c.a, 0.0f, 1.0f));
            pi.velocityStretch = Vec4(velocity, std::max(ps->stretch, 0.0f));
            if (ps->blend == ParticleBlend::Additive) additive.push_back(pi);
            else alpha.emplace_back(glm::dot(position - f.cameraPosition, position - f.cameraPosition), pi);
        }
    }
    std::sort(alpha.begin(), alpha.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& a : alpha) f.particles.push_back(a.second);
    f.alphaParticles = uint32_t(alpha.size());
    f.particles.insert(f.particles.end(), additive.begin(), additive.end());

    // Ground marks, as many as the quality level allows: every layer's fixed marks,
    // then the newest dropped ones of each layer in turn.
    f.decals.clear();
    const size_t decalBudget = size_t(std::max(quality.decals, 0));
    for (bool fixed : {true, false})
        for (const DecalLayer* layer : DecalLayer::Live()) {
            if (f.decals.size() >= decalBudget || !camera.cullingMask.Contains(layer->gameObject().layer)) continue;
            if (fixed)
                layer->GatherFixed(decalBudget - f.decals.size(), f.decals);
            else
                layer->GatherDropped(decalBudget - f.decals.size(), f.decals);
        }

    Stats::Set("render.instances", double(f.instances.size()));
    Stats::Set("render.batches", double(f.batches.size()));
    Stats::Set("render.shadowBatches", double(f.shadowBatches.size()));
    Stats::Set("render.lights", double(f.lights.size()));
    Stats::Set("render.particles", double(f.particles.size()));
    Stats::Set("render.decals", double(f.decals.size()));
}

// ---------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------

void RenderSystem::DrawScene() {
    if (!gpu || !window) return;
    Camera* camera = Camera::main();
    if (!camera) {
        if (!warnedNoCamera) log::Warning("No enabled camera tagged MainCamera: the scene is not drawn");
        warnedNoCamera = true;
        drawCalls = 0;
        Stats::Set("render.drawCalls", 0);
        return;
    }
    warnedNoCamera = false;
    const Vec2 size = window->drawableSize();
    Gather(*camera, size, frame);
    drawCalls = gpu->Draw(frame, meshes, materials, settings(), int(size.x), int(size.y));
    Stats::Set("render.drawCalls", drawCalls);
}

}  // namespace rt
