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
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/RenderFrame.h"

namespace rt {

class Camera;
class FigureBounds;
class MeshRenderer;
class RendererChanges;
class GlRenderer;
class Window;
struct GatherRecord;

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
    // Puts the records in batch order for the live renderers, keeping what was
    // worked out for renderers already known.
    void Reorder();
    // Has every record that may have changed figure (the bounds or the hierarchies
    // changed, or it is new) look for its figure again, and lays out the walk anew
    // when any record moved or changed figure.
    void Refigure();
    void ForgetFiguresUnder(const Transform& top);
    // Lays out the walk, figure by figure.
    void Regroup();

    Window* window = nullptr;
    std::unique_ptr<GlRenderer> gpu;
    int overlayId = 0;
    int closeId = 0;
    unsigned tableId;  // tells mesh renderers whose records are ours
    RendererChanges& changed;  // the scene's list of changed renderers

    std::vector<MeshShape> meshes;
    std::unordered_map<MeshShape, uint32_t, MeshShapeHash> meshIds;
    std::vector<MaterialKey> materials;
    std::unordered_map<MaterialKey, uint32_t, MaterialKeyHash> materialIds;

    // Scratch kept between frames to avoid reallocating.
    RenderFrame frame;
    // One record per live mesh renderer, in batch order (mesh, then material, then
    // live order), with what the gather worked out from it: its table ids, shape
    // matrix, bounds and instance. The three lists run in parallel; the instances and
    // the last cull's results sit apart so that the pass that fills the frame reads
    // nothing else.
    std::vector<GatherRecord> records;
    std::vector<InstanceData> recordInstances;
    std::vector<uint8_t> recordSeen;  // kSeen | kCasts, from the last cull
    std::vector<uint32_t> walk;       // the records in the order the cull visits them
    // (mesh, material, live position) of a live renderer, and where its record was
    // (or kNone).
    struct ReorderEntry {
        uint32_t mesh, material, live, from;
    };
    static constexpr uint32_t kNone = ~0u;
    // The lists a reorder fills next, kept with their memory.
    struct Spare {
        std::vector<GatherRecord> records;
        std::vector<InstanceData> instances;
        std::vector<uint8_t> seen;
        std::vector<ReorderEntry> order;
    } spare;
    // A run of `walk`: the records of one figure, or (with no bounds) the records
    // under no figure, in the order of their objects.
    struct Figure {
        const FigureBounds* bounds;
        const Transform* transform;  // the bounds' object's
        uint32_t begin, end;
    };
    std::vector<Figure> figures;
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
    std::unordered_set<std::string> strayWarned;  // figures warned of a part outside their bounds
    unsigned long long recordsVersion = ~0ull;  // MeshRenderer::LiveVersion() they were ordered for
    bool grouped = false;                       // `walk` and `figures` hold for the records
    // The live bounds by their objects' transforms, and sorted, as of figuresVersion.
    std::unordered_map<const Transform*, const FigureBounds*> boundsAt;
    std::vector<const FigureBounds*> boundsKnown;
    size_t figuresUnknown = 0;                  // records that are to look for their figure
    unsigned long long figuresVersion = ~0ull;  // FigureBounds::LiveVersion() the records know
    unsigned long long parentsVersion = ~0ull;  // Transform::ParentChanges() the records know
    unsigned long long readersSeen = ~0ull;     // RendererChanges::readersVersion() they were made under
    int drawCalls = 0;
    bool warnedNoCamera = false;
};

}  // namespace rt
