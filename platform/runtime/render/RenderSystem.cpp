// [SECTION] Creation and tables
// [SECTION] Gathering a frame
// [SECTION] Drawing
#include "platform/runtime/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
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
// [SECTION] Creation and tables
// ---------------------------------------------------------------------------

namespace {

unsigned NextTableId() {
    static unsigned next = 0;
    return ++next;
}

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

struct GatherRecord {
    MeshRenderer* renderer = nullptr;
    const GameObject* object = nullptr;
    uint32_t mesh = 0, material = 0;  // table ids
    // The rest holds for the renderer's fields as of change `changes`; not `known`:
    // it is to be worked out again.
    bool known = false;
    bool castShadows = false;
    // The nearest live bounds at or above the renderer (or none), unless it is to be
    // looked for again.
    bool figureKnown = false;
    const FigureBounds* figure = nullptr;
    unsigned long long changes = 0;
    // The shape matrix (MeshRenderer::shapeMatrix) is a scale and then an offset.
    Vec3 shapeScale{1}, shapeOffset{0};
    // The world matrix version that the instance and bounds were made from.
    unsigned long long worldVersion = 0;
    Vec3 centre{0};
    float radius = 0;
};

namespace {
constexpr uint8_t kSeen = 1, kCasts = 2;
constexpr size_t kAhead = 12;  // records between a prefetch and its use

// The lines of a transform: its parent, local values, world matrix and version.
void Prefetch(const Transform& t) {
    const char* at = reinterpret_cast<const char*>(&t);
    for (size_t offset = 0; offset < sizeof(Transform); offset += 64) __builtin_prefetch(at + offset);
    __builtin_prefetch(at + sizeof(Transform) - 1);
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine, Window* window)
    : window(window), tableId(NextTableId()), changed(engine.Registry<RendererChanges>()) {
    changed.Join();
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
    changed.Leave();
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

void RenderSystem::Reorder() {
    const std::vector<MeshRenderer*>& live = MeshRenderer::Live();
    // The lists of before become the spares, and the spares of before are filled:
    // a crowd's lists are not allocated, touched for the first time and given back
    // each time a renderer comes or goes.
    records.swap(spare.records);
    recordInstances.swap(spare.instances);
    recordSeen.swap(spare.seen);
    const std::vector<GatherRecord>& known = spare.records;
    const std::vector<InstanceData>& knownInstances = spare.instances;
    const std::vector<uint8_t>& knownSeen = spare.seen;
    std::vector<ReorderEntry>& order = spare.order;
    order.resize(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        MeshRenderer* r = live[i];
        ReorderEntry& e = order[i];
        e.live = uint32_t(i);
        const bool had = r->gatherTable == tableId && r->gatherSlot < known.size() && known[r->gatherSlot].renderer == r;
        e.from = had ? r->gatherSlot : kNone;
        if (had) {
            e.mesh = known[e.from].mesh;
            e.material = known[e.from].material;
        } else {
            e.mesh = MeshId(r->shape());
            e.material = MaterialId(r->material());
        }
    }
    std::sort(order.begin(), order.end(), [](const ReorderEntry& a, const ReorderEntry& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.material != b.material ? a.material < b.material : a.live < b.live;
    });
    records.resize(live.size());
    recordInstances.resize(live.size());
    recordSeen.assign(live.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        const ReorderEntry& e = order[i];
        MeshRenderer* r = live[e.live];
        if (e.from != kNone) {
            records[i] = known[e.from];
            recordInstances[i] = knownInstances[e.from];
            recordSeen[i] = knownSeen[e.from];
        } else {
            records[i] = GatherRecord{};
            records[i].renderer = r;
            records[i].object = &r->gameObject();
            records[i].mesh = e.mesh;
            records[i].material = e.material;
        }
        r->gatherTable = tableId;
        r->gatherSlot = uint32_t(i);
    }
    figuresUnknown = size_t(std::count_if(records.begin(), records.end(), [](const GatherRecord& d) { return !d.figureKnown; }));
    recordsVersion = MeshRenderer::LiveVersion();
    grouped = false;
}

void RenderSystem::Refigure() {
    bool regroup = !grouped;
    const auto forgetAll = [this] {
        for (GatherRecord& d : records) d.figureKnown = false;
        figuresUnknown = records.size();
    };
    if (FigureBounds::LiveVersion() != figuresVersion) {
        // Pointer order, only to tell the bounds that came and went.
        std::vector<const FigureBounds*> live(FigureBounds::Live().begin(), FigureBounds::Live().end());
        std::sort(live.begin(), live.end());
        std::vector<const FigureBounds*> gone, come;
        std::set_difference(boundsKnown.begin(), boundsKnown.end(), live.begin(), live.end(), std::back_inserter(gone));
        std::set_difference(live.begin(), live.end(), boundsKnown.begin(), boundsKnown.end(), std::back_inserter(come));
        // Each join and leave counts once: when the lists tell fewer, some bounds
        // left and came back, or new ones took the place of old ones in memory, and
        // every record looks again.
        if (FigureBounds::LiveVersion() - figuresVersion != gone.size() + come.size()) {
            forgetAll();
        } else {
            if (!gone.empty())
                for (GatherRecord& d : records)
                    if (d.figureKnown && std::binary_search(gone.begin(), gone.end(), d.figure)) {
                        d.figureKnown = false;
                        ++figuresUnknown;
                    }
            for (const FigureBounds* b : come) ForgetFiguresUnder(b->transform());
        }
        boundsAt.clear();
        for (const FigureBounds* b : live) boundsAt.try_emplace(&b->transform(), b);
        boundsKnown = std::move(live);
        figuresVersion = FigureBounds::LiveVersion();
    }
    if (Transform::ParentChanges() != parentsVersion) {
        const auto& moved = Transform::Reparented();
        const unsigned long long since = Transform::ParentChanges() - parentsVersion;
        if (since > moved.size()) {
            forgetAll();
        } else {
            for (size_t k = moved.size() - size_t(since); k < moved.size(); ++k)
                if (const GameObject* o = moved[k].Get()) ForgetFiguresUnder(o->transform());
        }
        parentsVersion = Transform::ParentChanges();
    }
    if (figuresUnknown > 0) {
        // The nearest bounds at or above each one.
        for (GatherRecord& d : records) {
            if (d.figureKnown) continue;
            d.figure = nullptr;
            for (const Transform* t = &d.object->transform(); t && !d.figure; t = t->parent())
                if (const auto it = boundsAt.find(t); it != boundsAt.end()) d.figure = it->second;
            d.figureKnown = true;
        }
        figuresUnknown = 0;
        regroup = true;
    }
    if (regroup) Regroup();
}

void RenderSystem::ForgetFiguresUnder(const Transform& top) {
    std::vector<const Transform*> stack{&top};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        for (const auto& c : t->gameObject().components()) {
            if (&c->Type() != &MeshRenderer::StaticType()) continue;
            const auto& r = static_cast<const MeshRenderer&>(*c);
            if (r.gatherTable != tableId || r.gatherSlot >= records.size()) continue;
            GatherRecord& d = records[r.gatherSlot];
            if (d.renderer == &r && d.figureKnown) {
                d.figureKnown = false;
                ++figuresUnknown;
            }
        }
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

void RenderSystem::Regroup() {
    // Each figure's place, in the order its first record comes, and its count.
    std::unordered_map<const FigureBounds*, uint32_t> place;
    std::vector<uint32_t> placeOf(records.size());
    figures.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        const FigureBounds* b = records[i].figure;
        const auto [it, added] = place.try_emplace(b, uint32_t(figures.size()));
        if (added) figures.push_back({b, b ? &b->transform() : nullptr, 0, 0});
        placeOf[i] = it->second;
        ++figures[it->second].end;
    }
    uint32_t at = 0;
    for (Figure& g : figures) {
        g.begin = at;
        at += g.end;
        g.end = g.begin;
    }
    walk.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) walk[figures[placeOf[i]].end++] = uint32_t(i);
    // The records under no figure in the order of their objects in memory: the
    // objects of a hierarchy were made one after the other, parent first, so a
    // parent's world matrix is still at hand for the parts below it.
    for (const Figure& g : figures)
        if (!g.bounds)
            std::sort(walk.begin() + g.begin, walk.begin() + g.end, [this](uint32_t a, uint32_t b) {
                return std::less<const GameObject*>()(records[a].object, records[b].object);
            });
    grouped = true;
}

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

    // Meshes, culled against the view (and the sun's view for casters). The records
    // keep what was worked out from each renderer: one that has not changed and
    // whose object has not moved since is only culled again. The renderers report
    // their changes; only with other render systems about (none drains the list
    // then) is every renderer asked for its change count. The cull walks the
    // records figure by figure (see FigureBounds), and the rest in the order of
    // their objects in memory; the pass that fills the frame goes in batch order.
    if (changed.readersVersion() != readersSeen) {
        records.clear();
        readersSeen = changed.readersVersion();
    }
    if (MeshRenderer::LiveVersion() != recordsVersion || records.size() != MeshRenderer::Live().size()) Reorder();
    // The changed renderers' records are to be worked out again. Meshes and
    // materials new to the tables get their ids here, in the order of the changes
    // (or of the records), so that the batch order is the same on every run.
    const auto forget = [this](GatherRecord& d) {
        d.known = false;
        MeshId(d.renderer->shape());
        MaterialId(d.renderer->material());
    };
    if (changed.readers() == 1) {
        for (MeshRenderer* r : changed.renderers())
            if (r->gatherTable == tableId && r->gatherSlot < records.size() && records[r->gatherSlot].renderer == r)
                forget(records[r->gatherSlot]);
        changed.Clear();
    } else {
        for (GatherRecord& d : records)
            if (d.known && d.renderer->changes != d.changes) forget(d);
    }
    Refigure();
    // Figures out of both views are passed over whole; the records of the others
    // are worked out one by one.
    std::fill(recordSeen.begin(), recordSeen.end(), uint8_t(0));
    visit.clear();
    visited.clear();
    size_t passedOver = 0;
    constexpr size_t kFiguresAhead = 4;
    for (size_t k = 0; k < figures.size(); ++k) {
        const Figure& g = figures[k];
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
            if (!view.Sees(centre, radius) && !(f.shadows && sunView.Sees(centre, radius))) {
                ++passedOver;
                continue;
            }
            // Parts within a sphere wholly in a view are in it too.
            holds = uint8_t((view.Holds(centre, radius) ? kSeen : 0) | (sunView.Holds(centre, radius) ? kCasts : 0));
        }
        visit.insert(visit.end(), walk.begin() + g.begin, walk.begin() + g.end);
        visited.push_back({g.bounds, uint32_t(visit.size()), centre, radius, holds});
    }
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
            __builtin_prefetch(&recordInstances[visit[j + kAhead]].model, 1);
            __builtin_prefetch(&later->layer);
            Prefetch(later->transform());
        }
        while (j >= visited[figure].end) ++figure;
        if (!camera.cullingMask.Contains(d.object->layer)) continue;
        bool reshape = false;
        if (!d.known) {
            const MeshRenderer& r = *d.renderer;
            const uint32_t mesh = MeshId(r.shape()), material = MaterialId(r.material());
            reorder = reorder || mesh != d.mesh || material != d.material;
            d.mesh = mesh;
            d.material = material;
            d.known = true;
            d.changes = r.changes;
            d.castShadows = r.castShadows();
            const Mat4 shape = r.shapeMatrix();
            d.shapeScale = {shape[0][0], shape[1][1], shape[2][2]};
            d.shapeOffset = Vec3(shape[3]);
            InstanceData& instance = recordInstances[i];
            instance.color = Vec4(Linear(r.color()), r.textureScale());
            instance.emission = Vec4(Linear(r.emission()) * std::max(r.emissionIntensity(), 0.0f),
                                     std::clamp(r.smoothness(), 0.0f, 1.0f));
            reshape = true;
        }
        unsigned long long version = 0;
        const Mat4& w = d.object->transform().localToWorld(version);
        if (reshape || version != d.worldVersion) {
            d.worldVersion = version;
            // The world matrix times the shape matrix, without the products by zero.
            Mat4& m = recordInstances[i].model;
            m[0] = w[0] * d.shapeScale.x;
            m[1] = w[1] * d.shapeScale.y;
            m[2] = w[2] * d.shapeScale.z;
            m[3] = w[0] * d.shapeOffset.x + w[1] * d.shapeOffset.y + w[2] * d.shapeOffset.z + w[3];
            d.centre = Vec3(m[3]);
            d.radius = 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) + glm::dot(Vec3(m[1]), Vec3(m[1])) +
                                        glm::dot(Vec3(m[2]), Vec3(m[2])));
        }
        const Visited& v = visited[figure];
        const bool seen = (v.holds & kSeen) || view.Sees(d.centre, d.radius);
        const bool casts = f.shadows && d.castShadows && ((v.holds & kCasts) || sunView.Sees(d.centre, d.radius));
        recordSeen[i] = uint8_t((seen ? kSeen : 0) | (casts ? kCasts : 0));
        // Outside when the distance between the centres passes the difference of the radii.
        if (v.bounds) {
            const float room = v.radius * 1.001f - d.radius;
            if (room < 0 || glm::dot(d.centre - v.centre, d.centre - v.centre) > room * room) stray(v, d);
        }
    }
    Stats::Set("render.figuresPassedOver", double(passedOver));
    // A renderer that changed mesh or material moves to its new batch.
    if (reorder) Reorder();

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
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t in = recordSeen[i];
        if (!in) continue;
        if (in & kSeen) add(f.instances, f.batches, records[i].mesh, records[i].material, recordInstances[i]);
        // The sun's depth map needs no material: its casters batch by mesh alone.
        if (in & kCasts) add(f.shadowInstances, f.shadowBatches, records[i].mesh, 0, recordInstances[i]);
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
