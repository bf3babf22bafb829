// Physics through the components, in a real engine: callbacks on both objects,
// triggers per step, time scale, layers from the project, overlap, explosions,
// objects destroyed and deactivated in the middle of contacts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/physics/SphereCollider.h"

namespace rt {

// Records every contact callback it receives, with what it was told.
class ContactRecorder : public Behaviour {
    RT_TYPE(ContactRecorder, Behaviour)
public:
    // One callback as it arrived. The other object's name is copied as text, so it can still be
    // compared after that object is destroyed; the pointers inside the collision give no such
    // guarantee. A trigger leaves the collision empty, so only the other three members mean
    // anything there.
    struct Entry {
        std::string what;    // "CollisionEnter", "TriggerStay", ...
        std::string other;   // the other collider's object
        Collision collision; // for collisions
        // The engine's fixed step count at the moment of the callback, so entries can be grouped
        // by physics step even when a frame takes several.
        long long step = 0;
    };
    // Kept in order of arrival. Adding an entry can move the vector's storage, so pointers and
    // references into it last only until the next callback.
    std::vector<Entry> entries;
    // Runs inside a callback, for tests that change the world there.
    std::function<void(const std::string& what, Collider& other)> react;

    // Adds up the comparisons as 0 or 1, over all partners together; two balls entering one zone
    // count as 2.
    int Count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : entries) n += e.what == what;
        return n;
    }
    // Folds runs of the same callback into one, so Enter, Stay, Stay, Exit reads as Enter, Stay,
    // Exit. Tests can then check the order without knowing how many steps the contact lasted.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            if (out.empty() || out.back() != e.what) out.push_back(e.what);
        return out;
    }
    // Returns a pointer into the log, or null when that callback never came. It goes stale as soon
    // as the log grows or is cleared.
    const Entry* First(const std::string& what) const {
        for (const Entry& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }

protected:
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(Collider& o) override { NoteTrigger("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { NoteTrigger("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { NoteTrigger("TriggerExit", o); }

private:
    // The entry is stored before react runs. A reaction that destroys or deactivates the other
    // object therefore cannot lose the record of the event that set it off, and any callback it
    // causes in turn is logged after this one.
    void Note(const std::string& what, const Collision& c) {
        entries.push_back({what, c.collider->gameObject().name, c, Engine::Current().FixedStepCount()});
        if (react) react(what, *c.collider);
    }
    // Same order as for collisions: record first, react second. A trigger reports only the other
    // collider, hence the empty collision.
    void NoteTrigger(const std::string& what, Collider& o) {
        entries.push_back({what, o.gameObject().name, {}, Engine::Current().FixedStepCount()});
        if (react) react(what, o);
    }
};

RT_REFLECT(ContactRecorder) {}

namespace {

// Gives each test its own engine with a physics system and nothing else in the world. Types are
// registered before the engine is built, and since the constructor runs for each test, registering
// them repeatedly has to be harmless.
struct Physical : ::testing::Test {
    Physical() {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        (void)ContactRecorder::StaticType();
        // The same 0.02 s that Frames passes, which gives one physics step per frame. The tests
        // that count stays per frame rely on this.
        cfg.fixedFrameTime = 0.02;
        // Held in an optional so that a test can throw this engine away and build another one with
        // a changed cfg.
        engine.emplace(cfg);
        engine->AddSystem(std::make_unique<PhysicsSystem>(*engine));
    }
    ~Physical() override { engine.reset(); }

    // A box 1 high centred at y = -0.5, so its top face lies at y = 0 and heights in the tests can
    // be read as heights above ground. It has no Rigidbody, which makes it static geometry.
    GameObject* Ground(int layer = 0) {
        GameObject* g = engine->CreateObject("Ground");
        g->layer = layer;
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {100, 1, 100};
        return g;
    }
    // With the usual radius of 0.5 a ball rests on the ground with its centre at y = 0.5. One
    // placed at 0.49 starts 0.01 deep in the ground, so it touches from the first step.
    GameObject* Ball(const std::string& name, Vec3 at, float radius = 0.5f) {
        GameObject* b = engine->CreateObject(name);
        b->transform().SetPosition(at);
        b->AddComponent<Rigidbody>();
        b->AddComponent<SphereCollider>()->radius = radius;
        return b;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(0.02);
    }

    EngineConfig cfg;
    std::optional<Engine> engine;
};

// The ball's lowest point starts 1 m above the ground. At 9.81 m/s² that fall takes about 0.45 s
// and ends near 4.4 m/s, so 60 frames (1.2 s) cover the landing and a good stretch of rest, and
// the bound of 3 below leaves slack.
TEST_F(Physical, ALandingIsToldToBothObjectsOnceWithTheOtherSideAndItsNormal) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    GameObject* ball = Ball("Ball", {0, 1.5f, 0});
    auto* ballLog = ball->AddComponent<ContactRecorder>();
    Frames(60);

    EXPECT_EQ(ballLog->Sequence(), (std::vector<std::string>{"CollisionEnter", "CollisionStay"}));
    EXPECT_EQ(groundLog->Sequence(), (std::vector<std::string>{"CollisionEnter", "CollisionStay"}));
    EXPECT_EQ(ballLog->Count("CollisionEnter"), 1);

    // Refers to an entry inside the log, as felt does further down. Both must be read before the
    // next Frames call, which may add entries and move them.
    const Collision& hit = ballLog->First("CollisionEnter")->collision;
    EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.gameObject, ground);
    // The ground has no body, so the ball is told of a collider and an object but no rigidbody.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.thisCollider, ball->GetComponent<SphereCollider>());
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1, 1e-3f);  // from the ground towards the ball
    EXPECT_GT(hit.relativeVelocity.y, 3.0f);             // the ground comes up at the ball
    EXPECT_GT(hit.impulse.y, 0);

    // The same contact from the ground's side: normal and relative velocity are mirrored, and the
    // ball's body is now the other one.
    const Collision& felt = groundLog->First("CollisionEnter")->collision;
    EXPECT_EQ(felt.gameObject, ball);
    EXPECT_EQ(felt.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_NEAR(felt.GetContact(0).normal.y, -1, 1e-3f);
    EXPECT_NEAR(felt.relativeVelocity.y, -hit.relativeVelocity.y, 1e-5f);

    // Lifted by code: the pair ends once, on both sides.
    ball->transform().SetPosition({0, 10, 0});
    Frames(2);
    EXPECT_EQ(ballLog->Sequence(), (std::vector<std::string>{"CollisionEnter", "CollisionStay", "CollisionExit"}));
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
}

struct WallHit {
    float speed;
    float angle;  // degrees from head-on
};
class HeadOnWall : public Physical, public ::testing::WithParamInterface<WallHit> {};

// Relative velocity is the other side's minus one's own. With a wall at rest it is exactly the
// negated velocity of the car, whatever the angle.
TEST_P(HeadOnWall, TheVehicleSeesTheWallComeAtItAlongTheWallNormal) {
    const WallHit c = GetParam();
    GameObject* wall = engine->CreateObject("Wall");
    wall->transform().SetPosition({0, 0, 20});
    wall->AddComponent<BoxCollider>()->size = {60, 4, 1};
    GameObject* car = engine->CreateObject("Car");
    // Wall centre, minus half the wall's thickness, minus half the car's length, minus a gap of
    // 0.03 s of travel. At speed 5 that is 20 - 0.5 - 1 - 0.15 = 18.35. Head-on the gap closes
    // within two steps; at 60 degrees the car closes it at half speed and needs three, still
    // inside the five frames run below.
    car->transform().SetPosition({0, 0, 20 - 0.5f - 1 - c.speed * 0.03f});
    auto* rb = car->AddComponent<Rigidbody>();
    // Without gravity the velocity set below is unchanged until the impact, so it can be compared
    // to a thousandth.
    rb->SetUseGravity(false);
    car->AddComponent<BoxCollider>()->size = {2, 1, 2};
    auto* log = car->AddComponent<ContactRecorder>();
    const float a = glm::radians(c.angle);
    // Zero degrees points along +z, straight at the wall; the angle turns the car towards +x. For
    // 25 at 60 degrees this is about (21.7, 0, 12.5).
    const Vec3 v = Vec3(std::sin(a), 0, std::cos(a)) * c.speed;
    rb->SetVelocity(v);
    Frames(5);
    const auto* enter = log->First("CollisionEnter");
    ASSERT_NE(enter, nullptr);
    const Collision& hit = enter->collision;
    EXPECT_NEAR(hit.relativeVelocity.x, -v.x, 1e-3f);
    EXPECT_NEAR(hit.relativeVelocity.z, -v.z, 1e-3f);
    // Points from the wall to the car, so along -z. Its dot product with the relative velocity is
    // positive on an approach: 25 at 60 degrees gives 12.5.
    const Vec3 n = hit.GetContact(0).normal;
    EXPECT_NEAR(n.z, -1, 1e-3f);
    // The part of the approach along the normal: what a damage rule tests.
    EXPECT_NEAR(glm::dot(hit.relativeVelocity, n), c.speed * std::cos(a), 0.01f);
    // A wall's normal is perpendicular to the upright car's up axis.
    EXPECT_NEAR(glm::dot(math::Up, n), 0, 1e-3f);
}

// Each value becomes a test of its own. Even the fastest sideways case, 25 at 60 degrees, drifts
// only about 2.2 m in five frames, far from the ends of the 60 m wall.
INSTANTIATE_TEST_SUITE_P(Table, HeadOnWall,
                         ::testing::Values(WallHit{5, 0}, WallHit{4.99f, 0}, WallHit{15, 0}, WallHit{28, 0},
                                           WallHit{12, 20}, WallHit{20, 40}, WallHit{25, 60}));

TEST_F(Physical, TriggerStayRunsOncePerPhysicsStepForEveryColliderInside) {
    // With no gravity the balls stay where they are put, so nothing enters or leaves the zone
    // until the test moves it.
    Physics::SetGravity(*engine, {0, 0, 0});
    GameObject* zone = engine->CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {6, 6, 6};
    box->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ContactRecorder>();
    GameObject* a = Ball("A", {-1, 0, 0});
    GameObject* b = Ball("B", {1, 0, 0});
    auto* aLog = a->AddComponent<ContactRecorder>();
    // A sleeping body must keep counting as inside; if stays were sent for moving bodies alone,
    // the totals below would come out at half for the zone.
    b->GetComponent<Rigidbody>()->Sleep();

    Frames(10);  // one step per frame
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 2);
    // The step that brings the enter brings no stay, so each ball gives 10 - 1 = 9 and the two
    // together 18.
    EXPECT_EQ(zoneLog->Count("TriggerStay"), 18);
    EXPECT_EQ(aLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(aLog->Count("TriggerStay"), 9);

    // Emptied after the enters, so what follows holds nothing but stays: 6 steps with 2 balls make
    // 12.
    zoneLog->entries.clear();
    Frames(6);
    EXPECT_EQ(zoneLog->Count("TriggerStay"), 12);
    // A total of 12 could also come from uneven steps, such as 3 and 1. Grouping by step number
    // shows that each one had exactly two.
    std::map<long long, int> perStep;
    for (const auto& e : zoneLog->entries) ++perStep[e.step];
    for (const auto& [step, n] : perStep) EXPECT_EQ(n, 2) << "step " << step;

    // Leaving: one exit each side.
    a->transform().SetPosition({20, 0, 0});
    Frames(2);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
    EXPECT_EQ(aLog->Count("TriggerExit"), 1);
    EXPECT_EQ(zoneLog->First("TriggerExit")->other, "A");
    // B is told to stay in each step, so the last entry belongs to it although A's exit was logged
    // in between.
    EXPECT_EQ(zoneLog->entries.back().other, "B");  // still inside
}

TEST_F(Physical, TwoStepsPerFrameGiveTwoTriggerStaysPerFrame) {
    // The fixture has already built an engine for 0.02 s frames. It is replaced by one built with
    // the new value, which starts without systems and needs its own PhysicsSystem.
    engine.reset();
    cfg.fixedFrameTime = 0.04;
    engine.emplace(cfg);
    engine->AddSystem(std::make_unique<PhysicsSystem>(*engine));
    Physics::SetGravity(*engine, {0, 0, 0});
    GameObject* zone = engine->CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {6, 6, 6};
    box->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ContactRecorder>();
    Ball("A", {0, 0, 0});
    Frames(5);
    // Five frames of 0.04 s make 0.2 s, and ten steps in that time are 0.02 s each. The configured
    // frame time is what counts here, not the 0.02 that Frames passes in.
    EXPECT_EQ(engine->FixedStepCount(), 10);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
    // Ten steps, the first of which is the enter.
    EXPECT_EQ(zoneLog->Count("TriggerStay"), 9);
}

TEST_F(Physical, TimeScaleZeroTakesNoStep) {
    Ground();
    GameObject* ball = Ball("Ball", {0, 5, 0});
    Frames(3);
    const Vec3 before = ball->transform().position();
    const long long steps = engine->FixedStepCount();
    // Frames still run at scale 0, but no scaled time builds up for a step. The position is
    // therefore compared exactly, without a tolerance.
    engine->time().SetScale(0);
    Frames(20);
    EXPECT_EQ(engine->FixedStepCount(), steps);
    EXPECT_EQ(ball->transform().position(), before);
    engine->time().SetScale(1);
    Frames(1);
    // The ball was already falling before the pause, and a single frame at normal scale carries it
    // on.
    EXPECT_LT(ball->transform().position().y, before.y);
}

TEST_F(Physical, LayersThatTheProjectSeparatesNeverTouch) {
    engine->project().SetLayersCollide(8, 9, false);
    GameObject* ground = Ground(9);
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    GameObject* ghost = Ball("Ghost", {0, 1, 0});
    // Set after the body and collider were added, so the layer that counts is the one the object
    // has when the step runs, not the one it had when the collider was made.
    ghost->layer = 8;
    GameObject* solid = Ball("Solid", {3, 1, 0});
    Frames(60);
    // A free fall of 1.2 s covers about 7 m at 9.81 m/s², so the ghost is well past -3, while the
    // solid ball on the default layer rests at 0.5.
    EXPECT_LT(ghost->transform().position().y, -3);
    EXPECT_GT(solid->transform().position().y, 0.4f);
    for (const auto& e : groundLog->entries) EXPECT_NE(e.other, "Ghost");

    // A layer changed at run time takes effect at the next step.
    solid->layer = 8;
    Frames(30);
    EXPECT_LT(solid->transform().position().y, -0.5f);
    // The separated pair ends with a proper exit. It can only be Solid's, since the ghost never
    // began a contact.
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
}

// No frame runs before the queries, so they have to see colliders and layers that were set just
// now.
TEST_F(Physical, OverlapSphereFindsCollidersByDistanceAndLayer) {
    Physics::SetGravity(*engine, {0, 0, 0});
    struct Case {
        const char* name;
        Vec3 at;
        int layer;
    };
    // Distance is measured to the surface, not the centre. With a radius of 0.5, Edge at 10.4
    // reaches in to 9.9 and is found by a search of 10, while Far at 10.6 ends at 10.1 and is not.
    const Case cases[] = {{"Near", {3, 0, 0}, 0}, {"Edge", {0, 0, 10.4f}, 0}, {"Far", {0, 10.6f, 0}, 0},
                          {"OtherLayer", {-3, 0, 0}, 8}};
    for (const Case& c : cases) Ball(c.name, c.at)->layer = c.layer;
    // Collects into a set because the order of the results does not matter here.
    auto names = [](const std::vector<Collider*>& found) {
        std::set<std::string> out;
        for (Collider* c : found) out.insert(c->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(*engine, {0, 0, 0}, 10)), (std::set<std::string>{"Near", "Edge", "OtherLayer"}));
    // One bit per layer: bit 0 alone admits layer 0 and leaves out the ball on layer 8.
    LayerMask defaultOnly{1u};
    EXPECT_EQ(names(Physics::OverlapSphere(*engine, {0, 0, 0}, 10, defaultOnly)), (std::set<std::string>{"Near", "Edge"}));
    // The nearest surfaces are 2.5 away, so a radius of 2 finds nothing.
    EXPECT_EQ(names(Physics::OverlapSphere(*engine, {0, 0, 0}, 2)), (std::set<std::string>{}));
}

TEST_F(Physical, ABodyWithSeveralCollidersInsideTheBlastGetsOneImpulse) {
    Physics::SetGravity(*engine, {0, 0, 0});
    GameObject* crate = engine->CreateObject("Crate");
    crate->transform().SetPosition({4, 0, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->SetMass(2);
    // Three boxes 0.9 high, at local heights -1, 0 and 1 with gaps of 0.1 between them. They have
    // no bodies of their own and belong to the crate's.
    for (int i = 0; i < 3; ++i) {
        GameObject* part = engine->CreateObject("Part" + std::to_string(i));
        part->transform().SetParent(&crate->transform(), false);
        part->transform().SetLocalPosition({0, float(i) - 1, 0});
        part->AddComponent<BoxCollider>()->size = {1, 0.9f, 1};
    }
    // The explosion effect's way: distinct bodies of the overlap, one impulse each.
    std::vector<Rigidbody*> bodies;
    const auto found = Physics::OverlapSphere(*engine, {0, 0, 0}, 10);
    EXPECT_EQ(found.size(), 3u);
    for (Collider* c : found) {
        Rigidbody* body = c->attachedRigidbody();
        // A static collider has no body and is passed over. A body seen before is not added again;
        // without this check the crate would get the impulse three times.
        if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], rb);
    for (Rigidbody* b : bodies) b->AddExplosionForce(4, {0, 0, 0}, 10, 1, ForceMode::Impulse);
    // Distance to the nearest point of the parts' bounds is 3.5: 4 × 0.65 / 2 kg.
    EXPECT_NEAR(glm::length(rb->velocity()), 4 * (1 - 3.5f / 10) / 2, 1e-3f);
    // The modifier tilts the impulse without adding to it, as the speed checked above is that of
    // the plain falloff.
    EXPECT_GT(rb->velocity().y, 0);  // lifted by the upward modifier
}

TEST_F(Physical, DestroyingAnObjectInTheMiddleOfAContactEndsItCleanly) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    // Starts 0.01 inside the ground, so the contact exists well before the object is destroyed.
    GameObject* ball = Ball("Ball", {0, 0.49f, 0});
    auto* ballLog = ball->AddComponent<ContactRecorder>();
    Frames(3);
    ASSERT_EQ(groundLog->Count("CollisionEnter"), 1);

    std::string exitFrom;
    groundLog->react = [&](const std::string& what, Collider& other) {
        // The exit arrives while the destroyed object can still be asked for its name, so a
        // handler may use its argument even when destruction is the cause.
        if (what == "CollisionExit") exitFrom = other.gameObject().name;  // still there to ask
    };
    engine->Destroy(ball);
    Frames(1);
    EXPECT_EQ(exitFrom, "Ball");
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
    EXPECT_EQ(ballLog == nullptr, false);
    const size_t seen = groundLog->entries.size();
    Frames(5);
    // No stay and no second exit may follow once the pair has ended.
    EXPECT_EQ(groundLog->entries.size(), seen);
    // Only the ground's body is left in the physics world; the ball's went with its object.
    EXPECT_EQ(engine->GetSystem<PhysicsSystem>()->world().BodyCount(), 1);
}

TEST_F(Physical, DeactivatingAnObjectEndsItsContactsAtOnceAndReactivatingBeginsThemAgain) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    GameObject* ball = Ball("Ball", {0, 0.49f, 0});
    Frames(3);
    ball->SetActive(false);
    // The exit is sent from inside SetActive itself. The count must still be 1 after the next
    // frames, so the following step must not report the same end again.
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);  // before any further step
    Frames(3);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
    ball->SetActive(true);
    Frames(2);
    // The first contact and the one begun anew after reactivation.
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 2);
}

// Both balls touch the ground in the first step, so two begins are due together. Which one is
// delivered first is not assumed: whichever it is, its handler switches off the other ball.
TEST_F(Physical, AnObjectDeactivatedByAnEarlierCallbackOfTheSameStepNeverBeginsOrEnds) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    GameObject* first = Ball("First", {-2, 0.49f, 0});
    GameObject* second = Ball("Second", {2, 0.49f, 0});
    GameObject* victim = first;
    groundLog->react = [&](const std::string& what, Collider& other) {
        if (what != "CollisionEnter") return;
        victim = other.gameObject().name == "First" ? second : first;
        victim->SetActive(false);  // the other ball, whose begin is still due
    };
    Frames(1);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 1);
    // A pair whose begin was never delivered must not deliver an end either; enters and exits have
    // to match for the listener.
    EXPECT_EQ(groundLog->Count("CollisionExit"), 0);
    Frames(2);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 1);
    EXPECT_FALSE(victim->activeSelf());
}

// The balls stand 2 apart with a radius of 0.5, so each touches the ground alone. Destroying one
// from its own enter must still deliver the other enters of that step and exactly one exit per
// ball.
TEST_F(Physical, DestroyingTheOtherObjectInsideACallbackIsSafe) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    for (int i = 0; i < 5; ++i) Ball("Ball" + std::to_string(i), {float(i) * 2, 0.49f, 0});
    groundLog->react = [&](const std::string& what, Collider& other) {
        if (what == "CollisionEnter") engine->Destroy(&other.gameObject());
    };
    Frames(3);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 5);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 5);
    EXPECT_EQ(engine->GetSystem<PhysicsSystem>()->world().BodyCount(), 1);
}

TEST_F(Physical, AWalkerMovedByTranslationWakesASleeperAndPushesIt) {
    Ground();
    GameObject* sleeper = Ball("Sleeper", {0, 0.5f, 0});
    auto* sleeperLog = sleeper->AddComponent<ContactRecorder>();
    GameObject* walker = engine->CreateObject("Walker");
    walker->transform().SetPosition({-3, 1, 0});
    // Frozen on all axes so the capsule stays upright while it is pushed along.
    walker->AddComponent<Rigidbody>()->SetFreezeRotation(AllAxes);
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 2;
    Frames(200);  // both settle and fall asleep
    ASSERT_TRUE(sleeper->GetComponent<Rigidbody>()->IsSleeping());
    // Moves 5 m in steps of 0.05, from x = -3 to 2. The surfaces meet when the centres are 0.4 +
    // 0.5 = 0.9 apart, so at x = -0.9 after 42 moves; the rest of the way pushes the ball ahead,
    // past x = 1.
    for (int i = 0; i < 100; ++i) {
        walker->transform().Translate(Vec3(0.05f, 0, 0), Space::World);
        engine->Frame(0.02);
    }
    EXPECT_GE(sleeperLog->Count("CollisionEnter"), 1);
    EXPECT_GT(sleeper->transform().position().x, 1.0f);
}

// While kinematic, the body takes its place from the transform and gravity does not move it, even
// though it was put to sleep. Released, it has to wake and fall: one second at 9.81 m/s² would
// cover 4.9 m, more than the 2 m asked for.
TEST_F(Physical, KinematicBodiesFollowTheirTransformAndCanBeReleased) {
    Ground();
    GameObject* piece = engine->CreateObject("Piece");
    piece->transform().SetPosition({0, 3, 0});
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->Sleep();
    piece->AddComponent<BoxCollider>();
    Frames(20);
    EXPECT_NEAR(piece->transform().position().y, 3, 1e-5f);  // hangs in place
    piece->transform().SetPosition({1, 3, 0});
    Frames(1);
    EXPECT_NEAR(rb->position().x, 1, 1e-5f);
    rb->SetIsKinematic(false);
    Frames(50);
    EXPECT_LT(piece->transform().position().y, 1);
}

TEST_F(Physical, ChildCollidersBelongToTheBodyAndBothObjectsHearTheirContacts) {
    Ground();
    GameObject* car = engine->CreateObject("Car");
    car->transform().SetPosition({0, 2, 0});
    auto* carLog = car->AddComponent<ContactRecorder>();
    GameObject* blade = engine->CreateObject("Blade");
    blade->transform().SetParent(&car->transform(), false);
    blade->transform().SetLocalPosition({0, -0.5f, 0});
    auto* bladeBox = blade->AddComponent<BoxCollider>();
    bladeBox->size = {2, 1, 2};
    auto* bladeLog = blade->AddComponent<ContactRecorder>();
    // The body comes after its collider: the collider moves onto it.
    auto* rb = car->AddComponent<Rigidbody>();
    // Checked before any frame: adding the body takes over the colliders of its children at once.
    EXPECT_EQ(bladeBox->attachedRigidbody(), rb);
    Frames(80);
    // The blade is centred 0.5 below the car and is 1 high, so its underside is 1 below the car's
    // origin.
    EXPECT_NEAR(car->transform().position().y, 1.0f, 0.05f);  // resting on the blade
    // One contact, told to two objects: the car because it owns the body, the blade because it
    // owns the collider.
    EXPECT_EQ(carLog->Count("CollisionEnter"), 1);
    EXPECT_EQ(bladeLog->Count("CollisionEnter"), 1);
    EXPECT_EQ(bladeLog->First("CollisionEnter")->collision.thisCollider, bladeBox);
    // Bounds are world boxes of the child.
    const Bounds b = bladeBox->bounds();
    EXPECT_NEAR(b.min().y, 0, 0.05f);
    EXPECT_NEAR(b.size().x, 2, 0.1f);
    // Removing the body leaves the collider as static geometry.
    engine->Destroy(rb);
    Frames(1);
    // Only the body was destroyed. Its collider lives on and must no longer point to it.
    EXPECT_EQ(bladeBox->attachedRigidbody(), nullptr);
}

// Takes only the beginning of a collision, as most game behaviours do.
class BeginCounter : public Behaviour {
    RT_TYPE(BeginCounter, Behaviour)
public:
    // Counts begins with any partner, so the ground and another ball add to the same number.
    int begins = 0;

protected:
    void OnCollisionEnter(const Collision&) override { ++begins; }
};
RT_REFLECT(BeginCounter) {}

// Behaviours that leave a callback as the default stop being called for it; those
// beside them, and those that come later, still hear every contact.
TEST_F(Physical, ContactsNobodyTakesAreSkippedWithoutStarvingThoseWhoTakeThem) {
    (void)BeginCounter::StaticType();
    Ground();
    GameObject* a = Ball("A", {0, 0.5f, 0});
    auto* onlyBegins = a->AddComponent<BeginCounter>();
    GameObject* b = Ball("B", {0, 0.5f, 2});
    auto* bBegins = b->AddComponent<BeginCounter>();
    Frames(10);
    // The balls are 2 apart and do not touch each other yet, so the ground is the only partner.
    EXPECT_EQ(onlyBegins->begins, 1);  // with the ground
    // BeginCounter leaves the stay callback at its default, so stays may have been skipped for
    // this object until now. The new behaviour does take them, and they have to start flowing
    // without a new contact: five steps, one partner, five stays.
    auto* late = a->AddComponent<ContactRecorder>();
    Frames(5);
    EXPECT_EQ(late->Count("CollisionStay"), 5) << "a behaviour added to a resting object hears its stays";
    // A walks into B: both take the new contact's beginning.
    a->transform().SetPosition({0, 0.5f, 1.2f});
    // The centres are now 0.8 apart, less than the two radii together, so a new pair begins while
    // the ground contacts go on.
    Frames(2);
    EXPECT_EQ(onlyBegins->begins, 2);
    EXPECT_EQ(bBegins->begins, 2);
    // The recorder came after A's landing, so its only enter is the one with B.
    EXPECT_EQ(late->Count("CollisionEnter"), 1);
}

TEST_F(Physical, BodiesAndCollidersReadFromASceneFile) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Zombie", "position": [0, 1, 0],
         "components": [{"type": "Rigidbody", "mass": 70, "freezeRotation": "xyz", "drag": 0.5},
                        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]}
    ]})");
    engine->scenes().LoadSceneFromJson("Arena", scene, "test");
    Frames(1);
    GameObject* zombie = engine->Find("Zombie");
    ASSERT_NE(zombie, nullptr);
    auto* rb = zombie->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->mass(), 70);
    EXPECT_EQ(rb->freezeRotation(), unsigned(AllAxes));
    // Looked up in the physics world by the component's id: the settings were not only read but
    // led to a real body.
    EXPECT_NE(engine->GetSystem<PhysicsSystem>()->world().BulletBody(rb->bodyId()), nullptr);

    // A copy carries the settings into its own body, and writing them back gives
    // what the scene said.
    GameObject* copy = engine->Instantiate(*zombie, Vec3(5, 1, 0), Quat{1, 0, 0, 0});
    Frames(1);
    auto* copied = copy->GetComponent<Rigidbody>();
    // Asked from the physics world, not the component, so it shows that the copy has a body of its
    // own with the right mass.
    EXPECT_EQ(engine->GetSystem<PhysicsSystem>()->world().Mass(copied->bodyId()), 70);
    EXPECT_EQ(copied->drag(), 0.5f);
    EXPECT_EQ(copied->freezeRotation(), unsigned(AllAxes));
    const Json written = WriteFields(Rigidbody::StaticType(), copied);
    EXPECT_EQ(written.at("mass"), 70);
    // The axes are held as a bit mask and written back as the letters the scene file uses.
    EXPECT_EQ(written.at("freezeRotation"), "xyz");

    // A bad axis is a content error that names the field.
    auto* other = engine->CreateObject("Other")->AddComponent<Rigidbody>();
    ReadContext ctx;
    ctx.source = "bad.json";
    try {
        // The x is valid and the w is not; one bad letter is enough to reject the value.
        ReadFields(Rigidbody::StaticType(), other, Json::parse(R"({"freezeRotation": "xw"})"), ctx);
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "a bad axis must be an error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("freezeRotation"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rt
