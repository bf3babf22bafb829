// Marks on the ground that fade: tyre tracks, blood, scorches. A layer keeps a
// bounded ring of decals (a new one past its capacity replaces the oldest) and the
// renderer draws the decals of every live layer flat on the ground in one instanced
// call after the opaque meshes. A decal keeps its full strength for the layer's
// lifetime, then fades out over its fade time; the quality level caps how many of
// the newest are drawn. A layer can also hold fixed marks from its scene (oil stains,
// road paint, a soft light pool under a showroom's turntable): they never fade, are
// drawn beneath the dropped ones and come first out of the quality level's allowance.
//
// Game code drops decals through the first live layer of the scene (Main), so a
// scene without one simply has no marks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Pooled.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/render/RenderFrame.h"

namespace rt {

class RenderScene;

// How a decal is drawn: a splash with ragged edges and droplets, a strip of tyre
// tread along its length, a soft patch, or a hard-edged stripe of worn road paint.
enum class DecalShape { Splat, Tread, Patch, Paint };
RT_ENUM(DecalShape, "Splat", "Tread", "Patch", "Paint");

struct Decal {
    RT_RECORD(Decal)
    Vec3 position{0};  // on the ground; the layer lifts it a little
    float yaw = 0;     // degrees about the world up axis; 0 runs the length along +Z
    Vec2 size{1, 1};   // metres across (x) and along (y)
    Color color{1, 1, 1, 1};  // alpha is the decal's full strength
    DecalShape shape = DecalShape::Splat;
};

class DecalLayer : public Behaviour {
    RT_TYPE(DecalLayer, Behaviour)
public:
    int capacity = 512;       // decals kept at once, at least 1
    float lifetime = 20;      // seconds at full strength
    float fadeTime = 8;       // seconds from full strength to gone
    float lift = 0.015f;      // metres above the given point, so the ground does not hide it
    Color splatColor{0.32f, 0.02f, 0.02f, 0.85f};  // what Splat drops (blood)
    std::vector<Decal> fixedMarks;  // lie where they are given, lifted like the others; never fade

    ~DecalLayer() override;

    void Add(const Decal& decal);
    void Clear();
    size_t count() const { return entries.size(); }
    // 1 while fresh, falling to 0 over the fade time; 0 for an index out of range.
    float StrengthOf(size_t index) const;

    // Append decals as the renderer draws them, at most `budget`: the fixed marks;
    // the newest dropped ones; both, fixed first. The renderer takes every layer's
    // fixed marks before any dropped ones, so scene dressing never gives way to tracks.
    void GatherFixed(size_t budget, std::vector<DecalInstance>& out) const;
    void GatherDropped(size_t budget, std::vector<DecalInstance>& out) const;
    void Gather(size_t budget, std::vector<DecalInstance>& out) const;

    // The first live layer of the scene, or null.
    static DecalLayer* Main(Engine& engine);
    // A splash of the main layer's splat colour, `diameter` metres wide, at a
    // point on the ground; nothing without a layer. Returns whether one was made.
    static bool Splat(Engine& engine, Vec3 position, float diameter);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class RenderScene;
    template <typename> friend class SceneList;
    RenderScene* scene = nullptr;  // the render scene it is in, or null
    int sceneSlot = -1;

    struct Entry {
        Decal decal;
        double born = 0;   // game time
        float seed = 0;    // varies the shape's details, 0..1
    };
    float Strength(const Entry& e, double now) const;

    // Oldest first. The marks come and go as the wheels roll: the chunks the list
    // lets go are kept for the next ones.
    NodePool entryChunks;
    PooledDeque<Entry> entries{&entryChunks};
    uint32_t added = 0;         // a counter for the seeds: no draw from the game's random sequence
};

}  // namespace rt
