// [SECTION] Joining and leaving
// [SECTION] Records in batch order
// [SECTION] Figures
#include "platform/runtime/render/RenderScene.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/FigureBounds.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/ParticleSystem.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Joining and leaving
// ---------------------------------------------------------------------------

namespace {
// The scene an engine's components feed.
struct FedScene {
    RenderScene* scene = nullptr;
};
}  // namespace

// Every component kind that sits in a render scene keeps its place and its scene,
// which only the fed scene writes.
template <typename T> void RenderScene::Take(SceneList<T>& list, T& c, RenderScene* scene) {
    if (!scene->fed()) list.Append(c);
    else if (list.Add(c)) c.scene = scene;
}
template <typename T> void RenderScene::Drop(SceneList<T>& list, T& c) {
    c.scene = nullptr;
    list.Remove(c);
}
template <typename T> void RenderScene::Disown(SceneList<T>& list, bool fed) {
    if (fed)
        for (T* c : list.all()) {
            c->scene = nullptr;
            c->sceneSlot = -1;
        }
    list.Clear();
}

RenderScene::RenderScene(Engine& e) : engine(e) {
    FedScene& fedScene = engine.Registry<FedScene>();
    if (fedScene.scene) return;
    fedScene.scene = this;
    isFed = true;
    parentNotice = Transform::ParentChanged(engine).Subscribe([this](Transform& t) { Reparented(t); });
    AdoptObjects();
}

RenderScene::~RenderScene() {
    if (!isFed) return;
    Transform::ParentChanged(engine).Unsubscribe(parentNotice);
    Release();
    engine.Registry<FedScene>().scene = nullptr;
}

RenderScene* RenderScene::Of(Engine& engine) { return engine.Registry<FedScene>().scene; }

// The components already live when the scene starts, in the order of their objects.
void RenderScene::AdoptObjects() {
    for (GameObject* o : engine.Objects())
        for (const auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<MeshRenderer*>(b)) Add(*r);
            else if (auto* f = dynamic_cast<FigureBounds*>(b)) Add(*f);
            else if (auto* l = dynamic_cast<Light*>(b)) Add(*l);
            else if (auto* p = dynamic_cast<ParticleSystem*>(b)) Add(*p);
            else if (auto* d = dynamic_cast<DecalLayer*>(b)) Add(*d);
            else if (auto* v = dynamic_cast<Environment*>(b)) Add(*v);
        }
}

// Lets go of every component, which then reports to no scene.
void RenderScene::Release() {
    for (MeshRenderer* r : changedList) r->changedSlot = -1;
    changedList.clear();
    Disown(rendererList, isFed);
    Disown(boundsList, isFed);
    Disown(lightList, isFed);
    Disown(particleList, isFed);
    Disown(decalList, isFed);
    Disown(environmentList, isFed);
}

void RenderScene::Add(MeshRenderer& r) { Take(rendererList, r, this); }

void RenderScene::Remove(MeshRenderer& r) { Drop(rendererList, r); }

void RenderScene::Destroyed(MeshRenderer& r) {
    Drop(rendererList, r);
    if (r.changedSlot < 0) return;
    MeshRenderer* last = changedList.back();
    changedList[size_t(r.changedSlot)] = last;
    last->changedSlot = r.changedSlot;
    changedList.pop_back();
    r.changedSlot = -1;
}

void RenderScene::Changed(MeshRenderer& r) {
    if (r.changedSlot >= 0) return;
    r.changedSlot = int(changedList.size());
    changedList.push_back(&r);
}

void RenderScene::Add(FigureBounds& b) { Take(boundsList, b, this); }
void RenderScene::Remove(FigureBounds& b) { Drop(boundsList, b); }
void RenderScene::Add(Light& l) { Take(lightList, l, this); }
void RenderScene::Remove(Light& l) { Drop(lightList, l); }
void RenderScene::Add(ParticleSystem& p) { Take(particleList, p, this); }
void RenderScene::Remove(ParticleSystem& p) { Drop(particleList, p); }
void RenderScene::Add(DecalLayer& d) { Take(decalList, d, this); }
void RenderScene::Remove(DecalLayer& d) { Drop(decalList, d); }
void RenderScene::Add(Environment& e) { Take(environmentList, e, this); }
void RenderScene::Remove(Environment& e) { Drop(environmentList, e); }

const Environment& RenderScene::environment() const {
    static const Environment defaults;
    return environmentList.all().empty() ? defaults : *environmentList.all().front();
}

uint32_t RenderScene::MeshId(const MeshShape& shape) {
    auto [it, added] = meshIds.try_emplace(shape, uint32_t(meshes.size()));
    if (added) meshes.push_back(shape);
    return it->second;
}

uint32_t RenderScene::MaterialId(const MaterialKey& material) {
    auto [it, added] = materialIds.try_emplace(material, uint32_t(materials.size()));
    if (added) materials.push_back(material);
    return it->second;
}

// ---------------------------------------------------------------------------
// [SECTION] Records in batch order
// ---------------------------------------------------------------------------

uint32_t& RenderScene::HintOf(MeshRenderer& r) { return isFed ? r.gatherSlot : hints.try_emplace(&r, ~0u).first->second; }

GatherRecord* RenderScene::RecordOf(MeshRenderer& r) {
    const uint32_t slot = HintOf(r);
    return slot < records.size() && records[slot].renderer == &r ? &records[slot] : nullptr;
}

// An unfed scene forgets everything and takes in the objects as they are now.
void RenderScene::Rebuild() {
    Release();
    hints.clear();
    records.clear();
    meshes.clear();
    meshIds.clear();
    materials.clear();
    materialIds.clear();
    boundsKnown.clear();
    boundsAt.clear();
    recordsVersion = figuresVersion = ~0ull;
    AdoptObjects();
}

void RenderScene::Update() {
    if (!isFed) Rebuild();
    if (rendererList.version() != recordsVersion || records.size() != rendererList.all().size()) Reorder();
    ForgetChanged();
    Refigure();
}

// The changed renderers' records are to be worked out again. Meshes and materials
// new to the tables get their ids here, in the order of the changes (or of the
// records), so that the batch order is the same on every run.
void RenderScene::ForgetChanged() {
    for (MeshRenderer* r : changedList) {
        r->changedSlot = -1;
        if (GatherRecord* d = RecordOf(*r)) {
            d->known = false;
            MeshId(r->shape());
            MaterialId(r->material());
        }
    }
    changedList.clear();
}

void RenderScene::Reorder() {
    const std::vector<MeshRenderer*>& live = rendererList.all();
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
        const uint32_t slot = HintOf(*r);
        const bool had = slot < known.size() && known[slot].renderer == r;
        e.from = had ? slot : kNone;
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
        HintOf(*r) = uint32_t(i);
    }
    figuresUnknown = size_t(std::count_if(records.begin(), records.end(), [](const GatherRecord& d) { return !d.figureKnown; }));
    recordsVersion = rendererList.version();
    grouped = false;
}

// ---------------------------------------------------------------------------
// [SECTION] Figures
// ---------------------------------------------------------------------------

void RenderScene::Refigure() {
    bool regroup = !grouped;
    if (boundsList.version() != figuresVersion) RefigureBounds();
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

// The bounds that came and went since the records last looked: the records of
// those gone and those below those come look for their figure again.
void RenderScene::RefigureBounds() {
    // Pointer order, only to tell the bounds that came and went.
    std::vector<const FigureBounds*> live(boundsList.all().begin(), boundsList.all().end());
    std::sort(live.begin(), live.end());
    std::vector<const FigureBounds*> gone, come;
    std::set_difference(boundsKnown.begin(), boundsKnown.end(), live.begin(), live.end(), std::back_inserter(gone));
    std::set_difference(live.begin(), live.end(), boundsKnown.begin(), boundsKnown.end(), std::back_inserter(come));
    // Each join and leave counts once: when the lists tell fewer, some bounds left
    // and came back, or new ones took the place of old ones in memory, and every
    // record looks again.
    if (boundsList.version() - figuresVersion != gone.size() + come.size()) {
        for (GatherRecord& d : records) d.figureKnown = false;
        figuresUnknown = records.size();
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
    figuresVersion = boundsList.version();
}

// The records of the renderers at and below `top` look for their figure again.
// Without bounds in the scene every record's figure is none, wherever it hangs.
void RenderScene::ForgetFiguresUnder(const Transform& top) {
    if (records.empty() || (boundsKnown.empty() && boundsList.all().empty())) return;
    std::vector<const Transform*>& stack = below;
    stack.assign(1, &top);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        for (const auto& c : t->gameObject().components()) {
            if (&c->Type() != &MeshRenderer::StaticType()) continue;
            auto& r = static_cast<MeshRenderer&>(*c);
            GatherRecord* d = r.scene == this ? RecordOf(r) : nullptr;
            if (d && d->figureKnown) {
                d->figureKnown = false;
                ++figuresUnknown;
            }
        }
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

// Lays out the walk, figure by figure.
void RenderScene::Regroup() {
    // Each figure's place, in the order its first record comes, and its count.
    place.clear();
    placeOf.resize(records.size());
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

}  // namespace rt
