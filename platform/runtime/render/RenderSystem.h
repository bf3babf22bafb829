// The renderer as an engine backend. Each frame it gathers what the main camera
// sees (mesh renderers, lights, particles, the environment) into a RenderFrame on
// the CPU, grouped by mesh and material, and has the GPU renderer draw it as the
// window's first overlay. Without a window (headless) it draws nothing and costs
// nothing; the components it reads work the same.
//
// It reads the quality table from assets/quality.json at creation; the runtime's
// current quality level picks the row each frame.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/RenderFrame.h"

namespace rt {

class Camera;
class MeshRenderer;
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
    const QualityLevel& settings() const { return QualitySettings::Current(); }

    // What `camera` sees on a target of `targetSize` pixels (only its shape
    // matters). Needs no GPU.
    void Gather(const Camera& camera, Vec2 targetSize, RenderFrame& frame);

    const std::vector<MeshShape>& meshTable() const { return meshes; }
    const std::vector<MaterialKey>& materialTable() const { return materials; }
    int lastDrawCalls() const { return drawCalls; }

private:
    void DrawScene();
    uint32_t MeshId(const MeshShape& shape);
    uint32_t MaterialId(const MaterialKey& material);

    Window* window = nullptr;
    std::unique_ptr<GlRenderer> gpu;
    int overlayId = 0;
    int closeId = 0;
    unsigned tableId;  // tells mesh renderers whose cached ids are ours

    std::vector<MeshShape> meshes;
    std::unordered_map<MeshShape, uint32_t, MeshShapeHash> meshIds;
    std::vector<MaterialKey> materials;
    std::unordered_map<MaterialKey, uint32_t, MaterialKeyHash> materialIds;

    // Scratch kept between frames to avoid reallocating.
    RenderFrame frame;
    // Every live mesh renderer in batch order (mesh, then material, then live order).
    std::vector<MeshRenderer*> sorted;
    unsigned long long sortedVersion = ~0ull;
    int drawCalls = 0;
    bool warnedNoCamera = false;
};

}  // namespace rt
