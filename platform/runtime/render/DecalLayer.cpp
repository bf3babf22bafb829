/*
 * Keeps a time-ordered queue of ground marks and turns it, with the layer's fixed marks, into
 * instance records for drawing. Add stamps a mark with the game time and a seed, Update drops
 * marks from the front once Strength reaches 0, and the Gather methods pass the rest through Emit.
 * Enabling registers the layer with the engine's RenderScene, where Main finds it for Splat. Marks
 * stay queued while the layer is disabled.
 */
#include "platform/runtime/render/DecalLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

namespace rt {

RT_REFLECT(Decal) {
    t.Field("position", &Decal::position);
    t.Field("yaw", &Decal::yaw);
    t.Field("size", &Decal::size);
    t.Field("color", &Decal::color);
    t.Field("shape", &Decal::shape);
}

RT_REFLECT(DecalLayer) {
    t.Field("capacity", &DecalLayer::capacity);
    t.Field("lifetime", &DecalLayer::lifetime);
    t.Field("fadeTime", &DecalLayer::fadeTime);
    t.Field("lift", &DecalLayer::lift);
    t.Field("splatColor", &DecalLayer::splatColor);
    t.Field("fixedMarks", &DecalLayer::fixedMarks);
    t.Method("Clear", &DecalLayer::Clear);
}

namespace {


// 0..1 from a counter, well spread.
float Scatter(uint32_t n) {
    // Unsigned overflow wraps here by design. The low 24 bits fit a float exactly, so the result
    // spans 0 to 1 with both ends possible: n = 61 turns to 0 in this step and returns 0.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xffffff) / float(0xffffff);
}

}  // namespace

DecalLayer::~DecalLayer() {
    if (scene) scene->Remove(*this);
}
DecalLayer* DecalLayer::Main(Engine& engine) {
    const RenderScene* scene = RenderScene::Of(engine);
    return !scene || scene->decalLayers().empty() ? nullptr : scene->decalLayers().front();
}

void DecalLayer::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void DecalLayer::OnDisable() {
    if (scene) scene->Remove(*this);
}

void DecalLayer::Add(const Decal& decal) {
    // A capacity of 0 or less counts as 1. The loop can drop several marks at once when capacity
    // was lowered while the layer was full.
    const size_t limit = size_t(std::max(capacity, 1));
    while (entries.size() >= limit) entries.pop_front();
    Entry e;
    e.decal = decal;
    e.decal.position.y += lift;
    e.born = engine().time().now();
    // Clear leaves this counter alone, so later marks carry on with new seeds.
    e.seed = Scatter(++added);
    entries.push_back(e);
}

void DecalLayer::Clear() { entries.clear(); }

float DecalLayer::Strength(const Entry& e, double now) const {
    // With lifetime 20 and fadeTime 8, a mark 24 seconds old has an age of 4 here and a strength
    // of 0.5; at 28 seconds it reaches 0.
    const float age = float(now - e.born) - std::max(lifetime, 0.0f);
    if (age <= 0) return 1;
    if (fadeTime <= 0) return 0;
    return std::max(0.0f, 1 - age / fadeTime);
}

float DecalLayer::StrengthOf(size_t index) const {
    return index < entries.size() ? Strength(entries[index], engine().time().now()) : 0;
}

void DecalLayer::Update() {
    // Every decal lives as long, so the expired ones are the oldest.
    const double now = engine().time().now();
    while (!entries.empty() && Strength(entries.front(), now) <= 0) entries.pop_front();
}

namespace {
void Emit(const Decal& mark, float strength, float seed, float lifted, std::vector<DecalInstance>& out) {
    strength *= std::clamp(mark.color.a, 0.0f, 1.0f);
    if (strength <= 0) return;
    DecalInstance d;
    d.positionYaw = Vec4(mark.position + Vec3(0, lifted, 0), glm::radians(mark.yaw));
    d.sizeShape = Vec4(std::max(mark.size.x, 0.01f), std::max(mark.size.y, 0.01f), float(int(mark.shape)), seed);
    d.color = Vec4(Linear(mark.color), strength);
    out.push_back(d);
}
}  // namespace

void DecalLayer::GatherFixed(size_t budget, std::vector<DecalInstance>& out) const {
    const size_t n = std::min(budget, fixedMarks.size());
    // Seeding from the index gives a mark the same details in each frame.
    for (size_t i = 0; i < n; ++i) Emit(fixedMarks[i], 1, Scatter(uint32_t(i) * 31u + 5u), lift, out);
}

void DecalLayer::GatherDropped(size_t budget, std::vector<DecalInstance>& out) const {
    const double now = engine().time().now();
    const size_t n = std::min(budget, entries.size());
    // Takes the last n entries but keeps them oldest first.
    for (size_t i = entries.size() - n; i < entries.size(); ++i)
        Emit(entries[i].decal, Strength(entries[i], now), entries[i].seed, 0, out);  // lifted when added
}

void DecalLayer::Gather(size_t budget, std::vector<DecalInstance>& out) const {
    const size_t before = out.size();
    GatherFixed(budget, out);
    // Counts what was really appended, since Emit skips transparent marks: a budget of 10 with
    // three fixed marks, one of them at alpha 0, leaves 8.
    GatherDropped(budget - std::min(budget, out.size() - before), out);
}

bool DecalLayer::Splat(Engine& engine, Vec3 position, float diameter) {
    DecalLayer* layer = Main(engine);
    if (!layer) return false;
    Decal d;
    d.position = position;
    // Read before Add raises the counter.
    d.yaw = Scatter(layer->added * 7u + 3u) * 360;
    d.size = Vec2(diameter, diameter);
    d.color = layer->splatColor;
    d.shape = DecalShape::Splat;
    layer->Add(d);
    return true;
}

}  // namespace rt
