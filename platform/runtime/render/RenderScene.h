// What the renderer draws from, kept up to date by the components themselves: the
// mesh renderers with one record each (in batch order, with what was worked out
// from them), the figures their records fall into, the lights, particle systems,
// ground mark layers and environments. A component joins its engine's render scene
// in OnEnable, reports its own changes while in it, and leaves in OnDisable or its
// destructor; a change of parent anywhere reaches it as one notice. The gather then
// looks only at what changed (RenderSystem.cpp).
//
// An engine feeds one scene: that of the first render system made for it. A render
// system made while another is fed (a second view of the scene, a reference in a
// test) builds its scene afresh from the objects at every gather.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/RenderFrame.h"

namespace rt {

class DecalLayer;
class Environment;
class FigureBounds;
class Light;
class MeshRenderer;
class ParticleSystem;
class Transform;

// The components of one kind in a scene. Each entry knows its place in its fed
// scene (`sceneSlot`, -1 when out) and the scene (`scene`): joining appends,
// leaving moves the last entry into the gap, so the order is that of joining with
// the gaps filled from the end.
template <typename T> class SceneList {
public:
    bool Add(T& c) {
        if (c.sceneSlot >= 0) return false;
        c.sceneSlot = int(items.size());
        items.push_back(&c);
        ++changes;
        return true;
    }
    bool Remove(T& c) {
        if (c.sceneSlot < 0) return false;
        T* last = items.back();
        items[size_t(c.sceneSlot)] = last;
        last->sceneSlot = c.sceneSlot;
        items.pop_back();
        c.sceneSlot = -1;
        ++changes;
        return true;
    }
    // For a scene built afresh, which never takes anything out: the entries' own
    // places belong to the fed scene and are left alone.
    void Append(T& c) {
        items.push_back(&c);
        ++changes;
    }
    void Clear() { items.clear(); }
    const std::vector<T*>& all() const { return items; }
    // Counts every join and leave: an unchanged count is an unchanged list.
    unsigned long long version() const { return changes; }

private:
    std::vector<T*> items;
    unsigned long long changes = 0;
};

// One record per mesh renderer in the scene, with what the gather worked out from it.
struct GatherRecord {
    MeshRenderer* renderer = nullptr;
    const GameObject* object = nullptr;
    uint32_t mesh = 0, material = 0;  // table ids
    // The rest holds for the renderer's fields as of its last reported change; not
    // `known`: it is to be worked out again.
    bool known = false;
    bool castShadows = false;
    // The nearest live bounds at or above the renderer (or none), unless it is to be
    // looked for again.
    bool figureKnown = false;
    const FigureBounds* figure = nullptr;
    // The shape matrix (MeshRenderer::shapeMatrix) is a scale and then an offset.
    Vec3 shapeScale{1}, shapeOffset{0};
    // The world matrix version that the instance and bounds were made from.
    unsigned long long worldVersion = 0;
    Vec3 centre{0};
    float radius = 0;
    float fade = 0;  // 0..1, eased towards 1 while the part stands in front of the camera's focus
};

class RenderScene {
public:
    explicit RenderScene(Engine& engine);
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // The scene that `engine`'s components feed, or null when it has no render system.
    static RenderScene* Of(Engine& engine);
    bool fed() const { return isFed; }

    // --- what the components report
    // A renderer away (disabled) still reports its changes: back before the next
    // gather, it may find its old record kept, which is then worked out again.
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Destroyed(MeshRenderer& r);
    void Changed(MeshRenderer& r);  // a field that shapes its instance changed
    void Add(FigureBounds& b);
    void Remove(FigureBounds& b);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(ParticleSystem& p);
    void Remove(ParticleSystem& p);
    void Add(DecalLayer& d);
    void Remove(DecalLayer& d);
    void Add(Environment& e);
    void Remove(Environment& e);

    // --- what the gather reads
    const std::vector<MeshRenderer*>& renderers() const { return rendererList.all(); }
    const std::vector<FigureBounds*>& bounds() const { return boundsList.all(); }
    const std::vector<Light*>& lights() const { return lightList.all(); }
    const std::vector<ParticleSystem*>& particleSystems() const { return particleList.all(); }
    const std::vector<DecalLayer*>& decalLayers() const { return decalList.all(); }
    // The environment in force: the first in the scene, or the defaults.
    const Environment& environment() const;

    const std::vector<MeshShape>& meshTable() const { return meshes; }
    const std::vector<MaterialKey>& materialTable() const { return materials; }
    uint32_t MeshId(const MeshShape& shape);
    uint32_t MaterialId(const MaterialKey& material);

    // Brings the records up to date with what was reported since the last gather
    // (an unfed scene first builds itself afresh from the objects): one per
    // renderer in batch order, those of changed renderers to be worked out again,
    // each knowing its figure, and the walk laid out figure by figure.
    void Update();
    // Puts the records in batch order again, after some changed mesh or material.
    void Reorder();

    // A run of `walk`: the records of one figure, or (with no bounds) the records
    // under no figure, in the order of their objects.
    struct Figure {
        const FigureBounds* bounds;
        const Transform* transform;  // the bounds' object's
        uint32_t begin, end;
    };
    // The records, in batch order (mesh, then material, then the order the renderers
    // joined in). The three lists run in parallel; the instances and the last cull's
    // results sit apart so that the pass that fills the frame reads nothing else.
    std::vector<GatherRecord> records;
    std::vector<InstanceData> recordInstances;
    std::vector<uint8_t> recordSeen;  // what the last cull found: kSeen | kCasts
    static constexpr uint8_t kSeen = 1, kCasts = 2;
    std::vector<uint32_t> walk;  // the records in the order the cull visits them
    std::vector<Figure> figures;

private:
    // Where a renderer's record is (a hint, checked against the record): the
    // renderer keeps it for the fed scene, an unfed scene keeps its own.
    uint32_t& HintOf(MeshRenderer& r);
    GatherRecord* RecordOf(MeshRenderer& r);
    void Rebuild();
    void AdoptObjects();
    void ForgetChanged();
    // Has every record that may have changed figure (the bounds changed, or it is
    // new) look for its figure again, and lays out the walk anew when any record
    // moved or changed figure.
    void Refigure();
    void RefigureBounds();
    void ForgetFiguresUnder(const Transform& top);
    void Regroup();
    void Reparented(Transform& t) { ForgetFiguresUnder(t); }
    void Release();
    template <typename T> static void Take(SceneList<T>& list, T& c, RenderScene* scene);
    template <typename T> static void Drop(SceneList<T>& list, T& c);
    template <typename T> static void Disown(SceneList<T>& list, bool fed);

    Engine& engine;
    bool isFed = false;
    uint64_t parentNotice = 0;  // our subscription to the engine's parent changes

    SceneList<MeshRenderer> rendererList;
    SceneList<FigureBounds> boundsList;
    SceneList<Light> lightList;
    SceneList<ParticleSystem> particleList;
    SceneList<DecalLayer> decalList;
    SceneList<Environment> environmentList;
    // The renderers that reported a change since the last gather (each once: its
    // `changedSlot`), fed scenes only.
    std::vector<MeshRenderer*> changedList;
    std::unordered_map<const MeshRenderer*, uint32_t> hints;  // unfed scenes only

    std::vector<MeshShape> meshes;
    std::unordered_map<MeshShape, uint32_t, MeshShapeHash> meshIds;
    std::vector<MaterialKey> materials;
    std::unordered_map<MaterialKey, uint32_t, MaterialKeyHash> materialIds;

    // (mesh, material, list position) of a renderer, and where its record was (or kNone).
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
    unsigned long long recordsVersion = ~0ull;  // rendererList.version() they were ordered for
    bool grouped = false;                       // `walk` and `figures` hold for the records
    // The bounds by their objects' transforms, and sorted, as of figuresVersion.
    std::unordered_map<const Transform*, const FigureBounds*> boundsAt;
    std::vector<const FigureBounds*> boundsKnown;
    size_t figuresUnknown = 0;                  // records that are to look for their figure
    unsigned long long figuresVersion = ~0ull;  // boundsList.version() the records know
    // Scratch of a regroup, kept with its memory.
    std::unordered_map<const FigureBounds*, uint32_t> place;
    std::vector<uint32_t> placeOf;
    std::vector<const Transform*> below;  // the walk of ForgetFiguresUnder
};

}  // namespace rt
