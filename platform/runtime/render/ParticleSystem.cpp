/*
 * Emits, moves and ages the particles of an emitter on the CPU. Awake seeds the random generator
 * and may start playing; after that Update hands the frame time to Simulate, which first ages and
 * moves the live particles and then emits new ones. Births go through Emit, which holds the number
 * to capacity(), and on to Spawn, which draws the starting values. A system that ends by itself
 * passes from Playing through Finishing to Stopped, while Stop goes straight to Stopped. SizeOf
 * and ColorOf evaluate the over-life curves on request.
 */
#include "platform/runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/RenderScene.h"

namespace rt {

RT_REFLECT(ParticleSystem) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("emissionEnabled", &ParticleSystem::emissionEnabled);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("lifetime", &ParticleSystem::lifetime);
    t.Field("speed", &ParticleSystem::speed);
    t.Field("size", &ParticleSystem::size);
    t.Field("sizeOverLife", &ParticleSystem::sizeOverLife);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("colorOverLife", &ParticleSystem::colorOverLife);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("drag", &ParticleSystem::drag);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("coneAngle", &ParticleSystem::coneAngle);
    t.Field("boxSize", &ParticleSystem::boxSize);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("blend", &ParticleSystem::blend);
    t.Field("stretch", &ParticleSystem::stretch);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    // Play and Stop are overloaded, so the casts pick the versions without arguments, which
    // include the children.
    t.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Emit", &ParticleSystem::Emit);
    t.Method("SetEmission", &ParticleSystem::SetEmission);
}

namespace {

constexpr float kPi = 3.14159265358979f;


// Seeds for each new system of an engine, so that two systems never share a sequence
// and an engine's particles do not depend on the engines before it.
struct ParticleSeeds {
    uint32_t counter = 0x9e3779b9u;
};
// The counter moves by an odd step, so it takes every 32-bit value before one repeats, and the
// mixing spreads neighbouring values apart. Zero becomes 1 because Random01 would be stuck on it.
uint32_t NextSeed(Engine& engine) {
    uint32_t& counter = engine.Registry<ParticleSeeds>().counter;
    counter += 0x6d2b79f5u;
    uint32_t z = counter;
    z = (z ^ (z >> 15)) * 0x2c1b3c6du;
    z = (z ^ (z >> 12)) * 0x297a2d39u;
    z ^= z >> 15;
    return z ? z : 1;
}

// Linear blend between evenly spaced keys. With keys {1, 3, 0} and t = 0.75, x is 1.5, so i = 1, f
// = 0.5 and the result is 1.5. Capping i at the second-last key keeps i + 1 in range at t = 1,
// where f = 1 gives the last key.
template <typename V> V Over(const std::vector<V>& keys, float t, V none) {
    if (keys.empty()) return none;
    if (keys.size() == 1) return keys.front();
    const float x = std::clamp(t, 0.0f, 1.0f) * float(keys.size() - 1);
    const size_t i = std::min(size_t(x), keys.size() - 2);
    const float f = x - float(i);
    return keys[i] + (keys[i + 1] - keys[i]) * f;
}

Color Mix(const Color& a, const Color& b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    if (scene) scene->Remove(*this);
}

void ParticleSystem::Awake() {
    rng = NextSeed(engine());
    // Starts only this system, as each child decides by its own playOnAwake. The seed is set first
    // because the opening burst already draws numbers.
    if (playOnAwake) Play(false);
}
void ParticleSystem::OnEnable() {
    if (RenderScene* s = RenderScene::Of(engine())) s->Add(*this);
}
void ParticleSystem::OnDisable() {
    if (scene) scene->Remove(*this);
}
void ParticleSystem::Update() { Simulate(engine().time().delta()); }

// Xorshift step; a system that emits before Awake is seeded here. Only the top 24 bits are used,
// which a float holds exactly, so the result stays below 1.
float ParticleSystem::Random01() {
    if (!rng) rng = NextSeed(engine());
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return float(rng >> 8) / float(1u << 24);
}

int ParticleSystem::capacity() const {
    const float budget = QualitySettings::Current(engine()).particleBudget;
    if (maxParticles <= 0 || budget <= 0) return 0;
    // A small system keeps at least one particle under a low budget: 1 * 0.25 rounds to 0 and is
    // raised to 1.
    return std::max(1, int(std::lround(float(maxParticles) * budget)));
}

void ParticleSystem::Play() { Play(true); }
void ParticleSystem::Stop() { Stop(true); }

void ParticleSystem::Play(bool withChildren) {
    if (withChildren) {
        // Children get false because the list already reaches the whole subtree; passing true
        // would walk it again at each level.
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
            if (p != this) p->Play(false);
    }
    // A system in Finishing gets past this check and starts a new cycle beside its remaining
    // particles.
    if (state == State::Playing) return;
    state = State::Playing;
    cycleTime = 0;
    pending = 0;
    if (emissionEnabled) Emit(burstCount);
}

void ParticleSystem::Stop(bool withChildren) {
    if (withChildren) {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
            if (p != this) p->Stop(false);
    }
    // isPlaying() turns false at once, even with particles in the air; Simulate moves and ages
    // them in any state.
    state = State::Stopped;
    pending = 0;
}

void ParticleSystem::Clear() { live.clear(); }

void ParticleSystem::Emit(int count) {
    // Births beyond the room are dropped, not postponed: 190 live of 200 and a count of 30 give
    // 10. If the budget has shrunk below the live count, room is negative and nothing spawns.
    const int room = capacity() - int(live.size());
    for (int i = 0; i < std::min(count, room); ++i) Spawn();
}

void ParticleSystem::Spawn() {
    auto range = [this](Vec2 r) { return r.x + (r.y - r.x) * Random01(); };
    Vec3 position{0}, direction{0, 1, 0};
    const float angle = 2 * kPi * Random01();
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads directions evenly over a narrow cone instead of crowding its
            // axis: 25 degrees and a draw of 0.25 give 12.5. Position and direction share one
            // angle, so particles fly outward from the axis.
            const float spread = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)) * std::sqrt(Random01());
            direction = {std::sin(spread) * std::cos(angle), std::cos(spread), std::sin(spread) * std::sin(angle)};
            const float r = shapeRadius * std::sqrt(Random01());
            position = {r * std::cos(angle), 0, r * std::sin(angle)};
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even draw of y gives even coverage of the sphere's surface. The cube root below
            // does the same for the volume, as a plain draw would crowd the centre.
            const float y = shape == ParticleShape::Sphere ? Random01() * 2 - 1 : Random01();
            const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
            direction = {ring * std::cos(angle), y, ring * std::sin(angle)};
            position = direction * (shapeRadius * std::cbrt(Random01()));
            break;
        }
        case ParticleShape::Box: {
            position = (Vec3{Random01(), Random01(), Random01()} - 0.5f) * boxSize;
            const float y = Random01() * 2 - 1;
            const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
            direction = {ring * std::cos(angle), y, ring * std::sin(angle)};
            break;
        }
    }
    Particle p;
    // The floor keeps age / lifetime in SizeOf and ColorOf from dividing by zero.
    p.lifetime = std::max(0.01f, range(lifetime));
    p.size = std::max(0.0f, range(size));
    p.velocity = direction * range(speed);
    p.position = position;
    if (simulationSpace == ParticleSpace::World) {
        const Transform& t = transform();
        p.position = t.TransformPoint(position);
        p.velocity = t.TransformDirection(p.velocity);
    }
    live.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the particles that are alive.
    Vec3 pull{0, -9.81f * gravity, 0};
    // Local particles move in the object's frame, so gravity is turned into it to keep pointing
    // down in the world.
    if (simulationSpace == ParticleSpace::Local && gravity != 0) pull = transform().InverseTransformDirection(pull);
    // Held at 0 so that strong drag or a long frame stops a particle instead of reversing it.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (size_t i = 0; i < live.size();) {
        Particle& p = live[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so order is not kept, and i stays put because the
            // moved particle still needs its turn.
            p = live.back();
            live.pop_back();
            continue;
        }
        p.velocity = (p.velocity + pull * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    if (state == State::Playing) {
        float step = dt;
        // A long frame is cut at cycle ends so that no burst is lost: from a fresh looping cycle
        // of 1 s, a step of 2.5 s runs as 1, 1 and 0.5 with two bursts.
        while (step > 0 && state == State::Playing) {
            const float cycleLeft = std::max(duration, 0.01f) - cycleTime;
            const float part = std::min(step, cycleLeft);
            if (emissionEnabled) {
                // Carries the fraction over: 10 per second at 0.016 s adds 0.16 a frame, so the
                // seventh frame reaches 1.12, emits one and keeps 0.12. Nothing builds up while
                // emission is off.
                pending += rateOverTime * part;
                const int whole = int(pending);
                pending -= float(whole);
                Emit(whole);
            }
            cycleTime += part;
            step -= part;
            if (cycleTime >= std::max(duration, 0.01f)) {
                if (looping) {
                    cycleTime = 0;
                    if (emissionEnabled) Emit(burstCount);
                } else {
                    state = State::Finishing;
                }
            }
        }
    }
    if (state == State::Finishing && live.empty()) state = State::Stopped;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size * Over(sizeOverLife, p.age / p.lifetime, 1.0f);
}

// Finds its keys as Over does, but blends them channel by channel with Mix, alpha included.
Color ParticleSystem::ColorOf(const Particle& p) const {
    Color over = Color::White();
    if (!colorOverLife.empty()) {
        if (colorOverLife.size() == 1) {
            over = colorOverLife.front();
        } else {
            const float x = std::clamp(p.age / p.lifetime, 0.0f, 1.0f) * float(colorOverLife.size() - 1);
            const size_t i = std::min(size_t(x), colorOverLife.size() - 2);
            over = Mix(colorOverLife[i], colorOverLife[i + 1], x - float(i));
        }
    }
    return {startColor.r * over.r, startColor.g * over.g, startColor.b * over.b, startColor.a * over.a};
}

}  // namespace rt
