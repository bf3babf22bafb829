// The renderer as an engine backend. It owns the render scene that the engine's
// components feed (RenderScene.h); each frame it gathers what the main camera sees
// of it (mesh renderers, lights, particles, ground marks, the environment) into a
// RenderFrame on the CPU, grouped by mesh and material, and has the GPU renderer
// draw it as the window's first overlay. Without a window (headless) it draws
// nothing and costs nothing; the components it reads work the same.
//
// It reads the quality table from assets/quality.json at creation; the runtime's
// current quality level picks the row each frame.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/RenderFrame.h"
#include "platform/runtime/render/RenderScene.h"

namespace rt {

class Camera;
class GlRenderer;
class Window;

class RenderSystem : public EngineSystem {
public:
    // With a window: compiles the GPU programs (std::runtime_error on failure) and
    // draws into it. Without one: headless.
    explicit RenderSystem(Engine& engine, Window* window = nullptr);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The quality level in force.
    const QualityLevel& settings() const { return QualitySettings::Current(engine); }

    // What `camera` sees on a target of `targetSize` pixels (only its shape
    // matters). Needs no GPU.
    void Gather(const Camera& camera, Vec2 targetSize, RenderFrame& frame);

    RenderScene& scene() { return renderScene; }
    const std::vector<MeshShape>& meshTable() const { return renderScene.meshTable(); }
    const std::vector<MaterialKey>& materialTable() const { return renderScene.materialTable(); }
    int lastDrawCalls() const { return drawCalls; }

private:
    // The steps of a gather, in order.
    struct Views;
    void GatherCamera(const Camera& camera, float aspect, RenderFrame& f) const;
    void GatherLights(const Camera& camera, float aspect, const Views& views, RenderFrame& f);
    void CullFigures(const Views& views, const RenderFrame& f);
    bool CullRecords(const Camera& camera, const Views& views, const RenderFrame& f);
    void FillBatches(RenderFrame& f) const;
    void Fade(GatherRecord& d, InstanceData& instance, bool seen) const;
    void GatherParticles(const Camera& camera, RenderFrame& f);
    void GatherDecals(const Camera& camera, RenderFrame& f) const;
    void DrawScene();

    Engine& engine;
    RenderScene renderScene;
    Window* window = nullptr;
    std::unique_ptr<GlRenderer> gpu;
    int overlayId = 0;
    int closeId = 0;

    // Scratch kept between frames to avoid reallocating.
    RenderFrame frame;
    // The records that the cull works out this frame, and the figures they belong to
    // (with where their runs end in `visit`, and their spheres in the world).
    struct Visited {
        const FigureBounds* bounds;
        uint32_t end;
        Vec3 centre;
        float radius;
        uint8_t holds;  // kSeen, kCasts: the sphere is wholly inside the camera's, the sun's view
    };
    std::vector<uint32_t> visit;
    std::vector<Visited> visited;
    size_t passedOver = 0;  // figures out of both views in the last cull
    Vec3 sightFrom{0}, sightTo{0};  // this frame's line from the camera to its focus
    std::vector<std::pair<float, PointLightData>> lightCandidates;
    std::vector<std::pair<float, ParticleInstance>> alphaParticles;
    std::vector<ParticleInstance> additiveParticles;
    std::unordered_set<std::string> strayWarned;  // figures warned of a part outside their bounds
    int drawCalls = 0;
    bool warnedNoCamera = false;
};

}  // namespace rt
