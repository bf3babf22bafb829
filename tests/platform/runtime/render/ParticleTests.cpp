/*
 * Steps an engine in fixed 0.02 s frames and compares the particle system's counts, positions,
 * sizes and colours with values worked out by hand. Emitter configures a system while its object
 * is inactive and then activates it, and Frames moves time on, so a test's numbers follow from
 * rate, burst, lifetime and frame count. Settings such as lifetime or simulation space are changed
 * before the particles they should affect are emitted. The later tests read gathered render
 * frames, the game's random generator and the effect templates.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/core/Random.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

class Particles : public RenderFixture {
protected:
    // The base constructor has already chosen level 3 by the time this runs, so level 5 is the one
    // in force when a test starts.
    Particles() { Quality::SetLevel(engine, 5); }  // a full particle budget

    // A system that starts playing when created, set up before it starts.
    ParticleSystem* Emitter(const std::string& name, float rate, int burst = 0,
                            const std::function<void(ParticleSystem&)>& setup = {}) {
        GameObject* o = engine.CreateObject(name);
        // Inactive while the component is added and filled in, so play begins only at
        // SetActive(true); on an active object the start burst would come before burstCount is
        // set.
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->rateOverTime = rate;
        ps->burstCount = burst;
        // Ten seconds outlasts the frames run here by tests that keep this value (2.52 s at the
        // longest), so their counts only grow unless particles are cleared.
        ps->lifetime = {10, 10};
        ps->maxParticles = 1000;
        // Comes after the defaults so that a test can override them, and before activation so that
        // the first cycle already uses its values.
        if (setup) setup(*ps);
        o->SetActive(true);
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02);
    }
};

// Live particles over time (frames of 0.02 s) at 25 a second with a burst of 5,
// while the emission switch goes off and on again.
TEST_F(Particles, EmissionCountsFollowTheRateAndTheSwitch) {
    ParticleSystem* ps = Emitter("Dust", 25, 5);
    EXPECT_EQ(ps->particleCount(), 5) << "the burst comes with the start of play";
    struct Step {
        int frames;
        bool emission;
        int expected;
    };
    // At 25 a second a frame is worth half a particle, so fractions must carry over between
    // frames. Time spent switched off must not be saved up, or the third step would show more than
    // 30 + 13.
    const std::vector<Step> steps{
        {50, true, 30},   // one second: the burst and 25 more
        {50, false, 30},  // switched off: nothing new, the live ones stay
        {26, true, 43},   // on again: 0.52 seconds, 13 more
    };
    for (const Step& s : steps) {
        ps->SetEmission(s.emission);
        Frames(s.frames);
        EXPECT_EQ(ps->particleCount(), s.expected) << "after " << s.frames << " frames with emission "
                                                   << s.emission;
        EXPECT_EQ(ps->isEmitting(), s.emission);
        EXPECT_TRUE(ps->isPlaying());
    }
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Emitter("Sparks", 0, 10);
    ps->lifetime = {0.5f, 0.5f};
    // The start burst was emitted under the 10 s lifetime; clearing it leaves only the ten emitted
    // next, which live for 0.5 s.
    ps->Clear();
    ps->Emit(10);
    // 24 frames make 0.48 s, just short of the lifetime, and two more make 0.52 s, just past it.
    // Neither check sits on the exact 0.5 s edge, where rounding would decide.
    Frames(24);
    EXPECT_EQ(ps->particleCount(), 10);
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ALoopingSystemBurstsAtEveryCycleAndAOneShotFinishes) {
    ParticleSystem* loop = Emitter("Loop", 0, 3, [](ParticleSystem& ps) { ps.duration = 0.5f; });
    ParticleSystem* once = Emitter("Once", 0, 3, [](ParticleSystem& ps) {
        ps.looping = false;
        ps.duration = 0.5f;
        ps.lifetime = {0.2f, 0.2f};
    });
    // 40 frames make 0.8 s, past the cycle end at 0.5 s but short of the next at 1.0 s, so the
    // loop bursts twice.
    Frames(40);
    EXPECT_EQ(loop->particleCount(), 3 + 3) << "a burst at the start and after half a second";
    EXPECT_EQ(once->particleCount(), 0);
    EXPECT_FALSE(once->isPlaying()) << "done once its cycle is over and its particles are gone";
}

TEST_F(Particles, PlayAndStopReachTheChildSystems) {
    ParticleSystem* parent = Emitter("Explosion", 25);
    ParticleSystem* child = Emitter("Smoke", 25);
    child->transform().SetParent(&parent->transform());
    parent->Stop();
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    const int before = child->particleCount();
    Frames(10);
    EXPECT_EQ(child->particleCount(), before) << "a stopped system emits nothing";
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    Frames(10);
    // Ten frames are 0.2 s, which at 25 a second is 5 new particles.
    EXPECT_EQ(child->particleCount(), before + 5);
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying()) << "without children only the parent stops";
}

TEST_F(Particles, TheQualityBudgetCapsHowManyLive) {
    ParticleSystem* ps = Emitter("Blood", 0);
    ps->maxParticles = 100;
    Quality::SetLevel(engine, 0);
    ps->Emit(500);
    EXPECT_EQ(ps->particleCount(), int(std::lround(100 * QualitySettings::Current(engine).particleBudget)));
    // Rules out a budget of 1 at the lowest level, with which the line above would pass on
    // maxParticles alone.
    EXPECT_LT(ps->particleCount(), 100);
}

TEST_F(Particles, WorldParticlesStayBehindAMovingEmitterAndLocalOnesComeAlong) {
    ParticleSystem* world = Emitter("World", 0);
    ParticleSystem* local = Emitter("Local", 0);
    local->simulationSpace = ParticleSpace::Local;
    for (ParticleSystem* ps : {world, local}) {
        ps->speed = {0, 0};
        ps->shapeRadius = 0;
        ps->Emit(1);
        // Moved only after emitting: with no speed and no radius each particle was born exactly at
        // the origin, so a later offset can come only from the emitter.
        ps->transform().SetPosition({10, 0, 0});
    }
    Frames(1);
    EXPECT_NEAR(glm::length(world->particles()[0].position), 0, 1e-5);
    EXPECT_NEAR(glm::length(local->particles()[0].position), 0, 1e-5) << "kept in the emitter's frame";

    RenderFrame frame;
    system->Gather(*AddCamera({0, 5, -20}, {5, 0, 0}), {1280, 720}, frame);
    ASSERT_EQ(frame.particles.size(), 2u);
    std::vector<float> xs{frame.particles[0].positionSize.x, frame.particles[1].positionSize.x};
    // Sorted so that the check does not depend on the order in which Gather lists the two
    // particles.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0, 1e-4);
    EXPECT_NEAR(xs[1], 10, 1e-4);
}

TEST_F(Particles, GravityDragAndCurvesShapeAParticlesFlight) {
    ParticleSystem* ps = Emitter("Drop", 0);
    ps->speed = {0, 0};
    ps->shapeRadius = 0;
    ps->gravity = 1;
    ps->lifetime = {1, 1};
    ps->size = {2, 2};
    ps->sizeOverLife = {1, 0};
    ps->colorOverLife = {Color{1, 1, 1, 1}, Color{1, 0, 0, 0}};
    ps->Emit(1);
    // 25 frames are 0.5 s, half the lifetime: the size is 2 * 0.5 = 1, and green and alpha have
    // fallen from 1 to 0.5.
    Frames(25);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3);
    EXPECT_NEAR(ps->SizeOf(p), 1, 1e-3);
    EXPECT_NEAR(ps->ColorOf(p).g, 0.5f, 1e-3);
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-3);
}

TEST_F(Particles, EffectsDrawNoneOfTheGamesRandomNumbers) {
    Random& random = engine.random();
    random.Seed(42);
    const int expected = random.Range(0, 1000000);
    random.Seed(42);
    // If the explosion drew even one number from this generator, the Range call below would
    // continue from a later point in the sequence than the one recorded.
    engine.Instantiate(engine.templates().Get("FX_Explosion"));
    Frames(5);
    EXPECT_EQ(random.Range(0, 1000000), expected);
}

// Every effect template loads, plays and stays within its budget for a few seconds.
TEST_F(Particles, EffectTemplatesLoadAndPlay) {
    for (const char* name : {"FX_Blood", "FX_Sparks", "FX_Dust", "FX_Smoke", "FX_Fire", "FX_Explosion"}) {
        GameObject* fx = engine.Instantiate(engine.templates().Get(name));
        Frames(10);
        int live = 0;
        for (ParticleSystem* ps : fx->GetComponentsInChildren<ParticleSystem>()) {
            EXPECT_LE(ps->particleCount(), ps->capacity()) << name;
            live += ps->particleCount();
        }
        // Summed over the whole effect, because a single child system may be empty after 0.2 s.
        EXPECT_GT(live, 0) << name;
        engine.Destroy(fx);
        Frames(1);
    }
}

}  // namespace
}  // namespace rt::test
