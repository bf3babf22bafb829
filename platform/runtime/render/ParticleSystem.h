// Particle emitters: blood, sparks, dust, smoke, fire, explosions. A system emits
// at a rate and in bursts while it plays and its emission is on; each particle
// flies with gravity and drag, and changes size and colour over its life. The
// simulation runs in Update (also headless); the renderer draws live particles as
// camera-facing quads, instanced. Effects are templates (assets/templates/FX_*).
//
// Particles leave along the system's local +Y axis (cone, hemisphere) or in every
// direction (sphere, box). Each system draws its random numbers from its own
// generator, so effects never disturb the game's seeded draws.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class RenderScene;

enum class ParticleShape { Cone, Sphere, Hemisphere, Box };
RT_ENUM(ParticleShape, "Cone", "Sphere", "Hemisphere", "Box");
enum class ParticleSpace { World, Local };
RT_ENUM(ParticleSpace, "World", "Local");
enum class ParticleBlend { Alpha, Additive };
RT_ENUM(ParticleBlend, "Alpha", "Additive");

class ParticleSystem : public Behaviour {
    RT_TYPE(ParticleSystem, Behaviour)
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;           // seconds of one emission cycle
    bool emissionEnabled = true;  // the emission switch; playing goes on while it is off
    float rateOverTime = 10;      // particles per second
    int burstCount = 0;           // particles at once at the start of every cycle
    Vec2 lifetime{1, 1};          // seconds, drawn between x and y
    Vec2 speed{1, 2};             // metres per second at birth
    Vec2 size{0.3f, 0.3f};        // metres across at birth
    std::vector<float> sizeOverLife;  // multipliers spread evenly over a life; empty: 1
    Color startColor{1, 1, 1, 1};
    std::vector<Color> colorOverLife;  // multipliers spread evenly over a life; empty: white
    float gravity = 0;   // multiples of 9.81 m/s² pulling down
    float drag = 0;      // share of speed lost per second
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.1f;  // metres around the origin where particles are born
    float coneAngle = 25;      // degrees off +Y
    Vec3 boxSize{1, 1, 1};
    ParticleSpace simulationSpace = ParticleSpace::World;
    ParticleBlend blend = ParticleBlend::Alpha;
    float stretch = 0;       // streaks: extra length per metre per second of speed
    int maxParticles = 200;  // before the quality level's budget

    struct Particle {
        Vec3 position{0};  // world, or local in local space
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
        float size = 1;
    };

    ~ParticleSystem() override;

    // Starts playing (with every particle system below it). Playing again while
    // playing changes nothing; a stopped system starts a new cycle with its burst.
    void Play();
    void Play(bool withChildren);
    // Stops emitting (with the systems below it); live particles fly on and fade.
    void Stop();
    void Stop(bool withChildren);
    void Clear();  // removes every live particle
    void Emit(int count);
    void SetEmission(bool on) { emissionEnabled = on; }

    bool isPlaying() const { return state != State::Stopped; }
    bool isEmitting() const { return state == State::Playing && emissionEnabled; }
    int particleCount() const { return int(live.size()); }
    // maxParticles under the current quality level's particle budget.
    int capacity() const;
    const std::vector<Particle>& particles() const { return live; }
    // Size and colour of a particle now, including the over-life curves.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    // Advances by `seconds`; Update calls it with the frame time.
    void Simulate(float seconds);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class RenderScene;
    template <typename> friend class SceneList;
    enum class State { Stopped, Playing, Finishing };  // Finishing: done emitting, particles remain
    void Spawn();
    float Random01();

    RenderScene* scene = nullptr;  // the render scene it is in, or null
    int sceneSlot = -1;
    State state = State::Stopped;
    float cycleTime = 0;
    float pending = 0;  // fractional particles owed by the rate
    uint32_t rng = 0;
    std::vector<Particle> live;
};

}  // namespace rt
