// [SECTION] Creation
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
#include "platform/runtime/render/FigureBounds.h"
#include "platform/runtime/render/GlRenderer.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/runtime/render/Window.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------

namespace {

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
    // No plane has the whole sphere outside it: the sphere may be in view.
    bool Sees(Vec3 centre, float radius) const { return Inside(centre, -radius); }
    // The whole sphere is inside.
    bool Holds(Vec3 centre, float radius) const { return Inside(centre, radius); }

private:
    // `point` is at least `margin` inside every plane.
    bool Inside(Vec3 point, float margin) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), point) + p.w < margin) return false;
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

RenderSystem::RenderSystem(Engine& engine, Window* window) : engine(engine), renderScene(engine), window(window) {
    const auto& assets = engine.config().assetsDir;
    if (!assets.empty()) {
        const auto file = assets / "quality.json";
        if (std::filesystem::exists(file)) QualitySettings::Load(engine, file);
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

// ---------------------------------------------------------------------------
// [SECTION] Gathering a frame
// ---------------------------------------------------------------------------

// The camera's view and the sun's, for sphere tests.
struct RenderSystem::Views {
    Frustum view, sun;
};

namespace {
constexpr uint8_t kSeen = RenderScene::kSeen, kCasts = RenderScene::kCasts;
constexpr size_t kAhead = 12;        // records between a prefetch and its use
constexpr size_t kFiguresAhead = 4;  // figures between a prefetch and its use

// The lines of a transform: its parent, local values, world matrix and version.
void Prefetch(const Transform& t) {
    const char* at = reinterpret_cast<const char*>(&t);
    for (size_t offset = 0; offset < sizeof(Transform); offset += 64) __builtin_prefetch(at + offset);
    __builtin_prefetch(at + sizeof(Transform) - 1);
}

// The counters' names, made once: a frame builds no strings.
const std::string kStatPassedOver = "render.figuresPassedOver", kStatInstances = "render.instances",
                  kStatBatches = "render.batches", kStatShadowBatches = "render.shadowBatches",
                  kStatLights = "render.lights", kStatParticles = "render.particles", kStatDecals = "render.decals",
                  kStatDrawCalls = "render.drawCalls";
}  // namespace

// A frame: the scene's records brought up to date with what its components
// reported; the camera and the environment, the lights; the records culled figure
// by figure and part by part, and laid out as batches; particles and ground marks.
void RenderSystem::Gather(const Camera& camera, Vec2 targetSize, RenderFrame& f) {
    renderScene.Update();
    const float aspect = targetSize.x / std::max(targetSize.y, 1.0f);
    GatherCamera(camera, aspect, f);
    Views views{Frustum(f.projection * f.view), Frustum(Mat4(1))};
    GatherLights(camera, aspect, views, f);
    views.sun = Frustum(f.lightViewProjection);
    CullFigures(views, f);
    // A renderer that changed mesh or material moves to its new batch.
    if (CullRecords(camera, views, f)) renderScene.Reorder();
    Stats::Set(kStatPassedOver, double(passedOver));
    FillBatches(f);
    GatherParticles(camera, f);
    GatherDecals(camera, f);

    Stats::Set(kStatInstances, double(f.instances.size()));
    Stats::Set(kStatBatches, double(f.batches.size()));
    Stats::Set(kStatShadowBatches, double(f.shadowBatches.size()));
    Stats::Set(kStatLights, double(f.lights.size()));
    Stats::Set(kStatParticles, double(f.particles.size()));
    Stats::Set(kStatDecals, double(f.decals.size()));
}

// Where the camera looks from, and the sky, ambient light and fog around it.
void RenderSystem::GatherCamera(const Camera& camera, float aspect, RenderFrame& f) const {
    const Transform& ct = camera.transform();
    f.view = camera.viewMatrix();
    f.projection = camera.projectionMatrix(aspect);
    f.cameraPosition = ct.position();
    f.cameraRight = ct.right();
    f.cameraUp = ct.up();
    f.drawSky = camera.clearFlags == CameraClear::Sky;
    f.clearColor = {camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1};

    const Environment& env = renderScene.environment();
    f.skyColor = Linear(env.skyColor);
    f.horizonColor = Linear(env.horizonColor);
    f.groundColor = Linear(env.groundColor);
    f.ambientSky = Linear(env.ambientSkyColor) * env.ambientIntensity;
    f.ambientGround = Linear(env.ambientGroundColor) * env.ambientIntensity;
    f.fog = env.fog;
    f.fogColor = Linear(env.fogColor);
    f.fogStart = env.fogStart;
    f.fogEnd = std::max(env.fogEnd, env.fogStart + 0.01f);
}

// Lights: the brightest directional one is the sun; point and spot lights that can
// reach the view, nearest first, as many as the quality level allows.
void RenderSystem::GatherLights(const Camera& camera, float aspect, const Views& views, RenderFrame& f) {
    const QualityLevel& quality = settings();
    f.sun = false;
    f.shadows = false;
    f.lights.clear();
    float sunIntensity = -1;
    const Light* sun = nullptr;
    std::vector<std::pair<float, PointLightData>>& candidates = lightCandidates;
    candidates.clear();
    for (const Light* light : renderScene.lights()) {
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
        if (!views.view.Sees(d.position, d.range)) continue;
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
}

// Figures out of both views are passed over whole; the records of the others are
// listed in `visit` for the cull, with their figure's sphere in `visited`.
void RenderSystem::CullFigures(const Views& views, const RenderFrame& f) {
    const std::vector<RenderScene::Figure>& figures = renderScene.figures;
    const std::vector<uint32_t>& walk = renderScene.walk;
    std::fill(renderScene.recordSeen.begin(), renderScene.recordSeen.end(), uint8_t(0));
    visit.clear();
    visited.clear();
    passedOver = 0;
    for (size_t k = 0; k < figures.size(); ++k) {
        const RenderScene::Figure& g = figures[k];
        if (k + kFiguresAhead < figures.size() && figures[k + kFiguresAhead].bounds) {
            __builtin_prefetch(figures[k + kFiguresAhead].bounds);
            Prefetch(*figures[k + kFiguresAhead].transform);
        }
        Vec3 centre{0};
        float radius = 0;
        uint8_t holds = 0;
        if (g.bounds) {
            const Mat4& w = g.transform->localToWorld();
            centre = Vec3(w * Vec4(g.bounds->center, 1));
            const float scale = std::sqrt(std::max({glm::dot(Vec3(w[0]), Vec3(w[0])), glm::dot(Vec3(w[1]), Vec3(w[1])),
                                                    glm::dot(Vec3(w[2]), Vec3(w[2]))}));
            radius = std::abs(g.bounds->radius) * scale;
            if (!views.view.Sees(centre, radius) && !(f.shadows && views.sun.Sees(centre, radius))) {
                ++passedOver;
                continue;
            }
            // Parts within a sphere wholly in a view are in it too.
            holds = uint8_t((views.view.Holds(centre, radius) ? kSeen : 0) | (views.sun.Holds(centre, radius) ? kCasts : 0));
        }
        visit.insert(visit.end(), walk.begin() + g.begin, walk.begin() + g.end);
        visited.push_back({g.bounds, uint32_t(visit.size()), centre, radius, holds});
    }
}

namespace {
// Works the instance out again from the renderer's fields (and its table ids,
// telling whether they changed).
bool Reshape(RenderScene& scene, GatherRecord& d, InstanceData& instance) {
    const MeshRenderer& r = *d.renderer;
    const uint32_t mesh = scene.MeshId(r.shape()), material = scene.MaterialId(r.material());
    const bool moved = mesh != d.mesh || material != d.material;
    d.mesh = mesh;
    d.material = material;
    d.known = true;
    d.castShadows = r.castShadows();
    const Mat4 shape = r.shapeMatrix();
    d.shapeScale = {shape[0][0], shape[1][1], shape[2][2]};
    d.shapeOffset = Vec3(shape[3]);
    instance.color = Vec4(Linear(r.color()), r.textureScale());
    instance.emission =
        Vec4(Linear(r.emission()) * std::max(r.emissionIntensity(), 0.0f), std::clamp(r.smoothness(), 0.0f, 1.0f));
    const Color rim = r.rim();
    instance.rim = Vec4(Linear(rim) * std::clamp(rim.a, 0.0f, 4.0f), d.fade);
    return moved;
}

// The world matrix times the shape matrix, without the products by zero, and the
// sphere round the part.
void Place(GatherRecord& d, const Mat4& w, Mat4& m) {
    m[0] = w[0] * d.shapeScale.x;
    m[1] = w[1] * d.shapeScale.y;
    m[2] = w[2] * d.shapeScale.z;
    m[3] = w[0] * d.shapeOffset.x + w[1] * d.shapeOffset.y + w[2] * d.shapeOffset.z + w[3];
    d.centre = Vec3(m[3]);
    d.radius = 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) + glm::dot(Vec3(m[1]), Vec3(m[1])) +
                                glm::dot(Vec3(m[2]), Vec3(m[2])));
}
}  // namespace

// The records of the figures in view, one by one: what changed is worked out
// again (a record whose renderer has not changed and whose object has not moved is
// only culled again), then each is tested against both views. True when some
// renderer changed mesh or material.
bool RenderSystem::CullRecords(const Camera& camera, const Views& views, const RenderFrame& f) {
    const bool fading = camera.focus && camera.fadeLayers.value != 0;
    if (fading) {
        sightFrom = camera.transform().position();
        sightTo = *camera.focus;
    }
    GatherRecord* const records = renderScene.records.data();
    InstanceData* const instances = renderScene.recordInstances.data();
    uint8_t* const seenOf = renderScene.recordSeen.data();
    // A part outside its figure's sphere may be passed over while in view.
    const auto stray = [this](const Visited& v, const GatherRecord& d) {
        const std::string path = v.bounds->gameObject().Path();
        if (strayWarned.insert(path).second)
            log::Warning("{}: its part {} reaches {:.2f} m from the centre of the figure's bounds, beyond their radius "
                         "of {:.2f} m; it may go undrawn at the edges of the view",
                         path, d.object->name, glm::length(d.centre - v.centre) + d.radius, v.radius);
    };
    bool reorder = false;
    const size_t count = visit.size();
    size_t figure = 0;
    for (size_t j = 0; j < count; ++j) {
        const size_t i = visit[j];
        GatherRecord& d = records[i];
        // Ask for the lines that a later record reads (the layer, the transform's
        // version and world matrix) while this one is worked on.
        if (j + 2 * kAhead < count) __builtin_prefetch(&records[visit[j + 2 * kAhead]]);
        if (j + kAhead < count) {
            const GameObject* later = records[visit[j + kAhead]].object;
            __builtin_prefetch(&instances[visit[j + kAhead]].model, 1);
            __builtin_prefetch(&later->layer);
            Prefetch(later->transform());
        }
        while (j >= visited[figure].end) ++figure;
        if (!camera.cullingMask.Contains(d.object->layer)) continue;
        bool reshape = false;
        if (!d.known) {
            reorder = Reshape(renderScene, d, instances[i]) || reorder;
            reshape = true;
        }
        unsigned long long version = 0;
        const Mat4& w = d.object->transform().localToWorld(version);
        if (reshape || version != d.worldVersion) {
            d.worldVersion = version;
            Place(d, w, instances[i].model);
        }
        const Visited& v = visited[figure];
        const bool seen = (v.holds & kSeen) || views.view.Sees(d.centre, d.radius);
        if (fading && camera.fadeLayers.Contains(d.object->layer)) Fade(d, instances[i], seen);
        const bool casts = f.shadows && d.castShadows && ((v.holds & kCasts) || views.sun.Sees(d.centre, d.radius));
        seenOf[i] = uint8_t((seen ? kSeen : 0) | (casts ? kCasts : 0));
        // Outside when the distance between the centres passes the difference of the radii.
        if (v.bounds) {
            const float room = v.radius * 1.001f - d.radius;
            if (room < 0 || glm::dot(d.centre - v.centre, d.centre - v.centre) > room * room) stray(v, d);
        }
    }
    return reorder;
}

// A part whose bounds cross the line of sight between the camera and its focus
// (leaving out the ends: the focus itself, and what stands by the lens) fades
// out over a few frames, and back in once it stands clear. Drawing only: nothing
// here reaches the simulation.
void RenderSystem::Fade(GatherRecord& d, InstanceData& instance, bool seen) const {
    bool inWay = false;
    if (seen) {
        const Vec3 sight = sightTo - sightFrom;
        const float length2 = glm::dot(sight, sight);
        const float t = length2 > 1e-6f ? glm::dot(d.centre - sightFrom, sight) / length2 : 0.0f;
        // Up to a metre short of the focus: a part beside the vehicle's body counts.
        if (t > 0.02f && (1 - t) * (1 - t) * length2 > 1.0f) {
            const Vec3 nearest = sightFrom + sight * t;
            const float reach = d.radius + 0.6f;
            inWay = glm::dot(d.centre - nearest, d.centre - nearest) < reach * reach;
        }
    }
    constexpr float kStep = 0.12f;  // per frame: gone in about eight frames
    constexpr float kMost = 0.8f;   // a trace of the part stays, so it does not vanish outright
    d.fade = std::clamp(d.fade + (inWay ? kStep : -kStep), 0.0f, kMost);
    instance.rim.w = d.fade;
}

// The records seen, in batch order: the camera's batches, and the sun's casters,
// which need no material and batch by mesh alone.
void RenderSystem::FillBatches(RenderFrame& f) const {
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
    const std::vector<GatherRecord>& records = renderScene.records;
    const std::vector<InstanceData>& instances = renderScene.recordInstances;
    const std::vector<uint8_t>& seen = renderScene.recordSeen;
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t in = seen[i];
        if (!in) continue;
        if (in & kSeen) add(f.instances, f.batches, records[i].mesh, records[i].material, instances[i]);
        if (in & kCasts) add(f.shadowInstances, f.shadowBatches, records[i].mesh, 0, instances[i]);
    }
}

// Particles: alpha-blended ones back to front, then additive ones in any order.
void RenderSystem::GatherParticles(const Camera& camera, RenderFrame& f) {
    f.particles.clear();
    std::vector<std::pair<float, ParticleInstance>>& alpha = alphaParticles;
    std::vector<ParticleInstance>& additive = additiveParticles;
    alpha.clear();
    additive.clear();
    for (const ParticleSystem* ps : renderScene.particleSystems()) {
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
}

// Ground marks, as many as the quality level allows: every layer's fixed marks,
// then the newest dropped ones of each layer in turn.
void RenderSystem::GatherDecals(const Camera& camera, RenderFrame& f) const {
    f.decals.clear();
    const size_t decalBudget = size_t(std::max(settings().decals, 0));
    for (bool fixed : {true, false})
        for (const DecalLayer* layer : renderScene.decalLayers()) {
            if (f.decals.size() >= decalBudget || !camera.cullingMask.Contains(layer->gameObject().layer)) continue;
            if (fixed)
                layer->GatherFixed(decalBudget - f.decals.size(), f.decals);
            else
                layer->GatherDropped(decalBudget - f.decals.size(), f.decals);
        }
}

// ---------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------

void RenderSystem::DrawScene() {
    if (!gpu || !window) return;
    Camera* camera = Camera::main(engine);
    if (!camera) {
        if (!warnedNoCamera) log::Warning("No enabled camera tagged MainCamera: the scene is not drawn");
        warnedNoCamera = true;
        drawCalls = 0;
        Stats::Set(kStatDrawCalls, 0);
        return;
    }
    warnedNoCamera = false;
    const Vec2 size = window->drawableSize();
    Gather(*camera, size, frame);
    drawCalls = gpu->Draw(frame, renderScene.meshTable(), renderScene.materialTable(), settings(), int(size.x), int(size.y));
    Stats::Set(kStatDrawCalls, drawCalls);
}

}  // namespace rt
