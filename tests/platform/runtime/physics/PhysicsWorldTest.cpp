// The Bullet layer on its own: contact pairs, layers, triggers, overlap, explosion.
#include "platform/runtime/physics/PhysicsWorld.h"

#include "platform/runtime/core/Jobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rt {
namespace {

// Fifty steps make one second, which is how the step counts below turn into distances: `Step(50)`
// at 1 m/s moves a body by 1 m.
constexpr float kDt = 0.02f;

// gtest builds a new fixture for each test, so world and log start empty. `Ground` and `Ball`
// return the body and leave the shape's handle in a member, because contact events name shapes,
// not bodies.
struct World : ::testing::Test {
    PhysicsWorld world;
    std::vector<ContactEvent> log;  // every event of every step, in order

    // The box is 1 thick and centred at -0.5, which puts its top face at y = 0. A ball of radius
    // 0.5 therefore rests with its centre at y = 0.5, the height the tests compare with.
    BodyId Ground(int layer = 0) {
        BodyDef d;
        d.kind = BodyKind::Static;
        d.position = {0, -0.5f, 0};
        BodyId b = world.CreateBody(d);
        ShapeDef s;
        s.size = {50, 1, 50};
        s.layer = layer;
        ground = world.AddShape(b, s);
        return b;
    }
    // `lastShape` is overwritten by the next call, so a test with several balls copies it before
    // making another one.
    BodyId Ball(Vec3 at, int layer = 0, float radius = 0.5f) {
        BodyDef d;
        d.kind = BodyKind::Dynamic;
        d.position = at;
        BodyId b = world.CreateBody(d);
        ShapeDef s;
        s.kind = ShapeKind::Sphere;
        s.radius = radius;
        s.layer = layer;
        lastShape = world.AddShape(b, s);
        return b;
    }
    // `Events()` covers just the latest step, so it has to be copied after each one; reading it
    // once after the loop would lose the earlier steps.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.Step(kDt);
            log.insert(log.end(), world.Events().begin(), world.Events().end());
        }
    }
    // Accepts the pair in either order, so callers need not know which shape the world reports as
    // `a`. Use it where the count matters and the order does not.
    int Count(ContactPhase phase, ShapeId x, ShapeId y) const {
        int n = 0;
        for (const ContactEvent& e : log)
            if (e.phase == phase && ((e.a == x && e.b == y) || (e.a == y && e.b == x))) ++n;
        return n;
    }
    ShapeId ground, lastShape;
};

// The ball has 0.5 m to fall, about 0.32 s or 16 steps under ordinary gravity, which leaves some
// 44 of the 60 steps for the stays counted below.
TEST_F(World, ABallLandingBeginsOnceStaysWhileTouchingAndEndsOnceWhenLifted) {
    Ground();
    BodyId ball = Ball({0, 1.0f, 0});
    const ShapeId s = lastShape;
    Step(60);
    // Has to be an ASSERT: the search for the first begin below has no bound and would run off the
    // end of `log` if there were none.
    ASSERT_EQ(Count(ContactPhase::Begin, s, ground), 1);
    EXPECT_EQ(Count(ContactPhase::End, s, ground), 0);
    // The stays follow the begin without a gap until the ball falls asleep.
    size_t begin = 0;
    while (log[begin].phase != ContactPhase::Begin) ++begin;
    for (size_t i = begin + 1; i < log.size(); ++i) EXPECT_EQ(log[i].phase, ContactPhase::Stay);
    EXPECT_GT(Count(ContactPhase::Stay, s, ground), 10);

    // Clearing the log after the teleport means that the end counted below comes out of a step.
    // Three steps of free fall from y = 5 cover about 2 cm, so no new contact can begin in
    // between.
    world.Teleport(ball, {0, 5, 0}, Quat(1, 0, 0, 0));
    log.clear();
    Step(3);
    EXPECT_EQ(Count(ContactPhase::End, s, ground), 1);
    EXPECT_EQ(Count(ContactPhase::Stay, s, ground), 0);
    EXPECT_EQ(Count(ContactPhase::Begin, s, ground), 0);
}

TEST_F(World, ARemovedShapeEndsItsPairsAtOnceAndNeverAppearsAgain) {
    Ground();
    // A centre at 0.49 sinks the ball 0.01 into the floor, so it touches from the start and needs
    // no time to fall.
    BodyId ball = Ball({0, 0.49f, 0});
    const ShapeId s = lastShape;
    Step(2);
    ASSERT_EQ(Count(ContactPhase::Begin, s, ground), 1);
    std::vector<ContactEvent> ended;
    // The end is handed straight to the caller's vector. `log` is filled by `Step` alone, and
    // after the removal it must stay empty.
    world.RemoveShape(s, &ended);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].phase, ContactPhase::End);
    EXPECT_FALSE(world.IsValid(s));
    log.clear();
    Step(5);
    EXPECT_TRUE(log.empty());
    // The slot is reused with a new generation; the old handle stays stale.
    BodyId other = Ball({5, 0.49f, 0});
    EXPECT_EQ(lastShape.slot, s.slot);
    EXPECT_FALSE(world.IsValid(s));
    ended.clear();
    // The first ball's body has no shape left, and its shape's old slot now belongs to the second
    // ball. Destroying it must report nothing and must leave the new owner of the slot able to
    // begin its own contact in the steps that follow.
    world.DestroyBody(ball, &ended);
    EXPECT_TRUE(ended.empty());
    Step(2);
    EXPECT_EQ(Count(ContactPhase::Begin, lastShape, ground), 1);
    ended.clear();
    // The second ball is resting on the ground by now, so destroying its body ends exactly that
    // one pair.
    world.DestroyBody(other, &ended);
    EXPECT_EQ(ended.size(), 1u);
}

struct HeadOn {
    float speed;
    float angleDegrees;  // from the wall's normal, in the ground plane
};

class HeadOnHit : public World, public ::testing::WithParamInterface<HeadOn> {};

// The wall is 1 thick around z = 10, so its near face is at z = 9.5. The test checks that the
// event carries the velocity from before the collision was resolved, not what is left of it
// afterwards.
TEST_P(HeadOnHit, ReportsTheApproachVelocityAndTheWallNormal) {
    const HeadOn c = GetParam();
    world.SetGravity({0, 0, 0});
    BodyDef wd;
    wd.position = {0, 0, 10};
    BodyId wallBody = world.CreateBody(wd);
    ShapeDef ws;
    ws.size = {40, 4, 1};
    const ShapeId wall = world.AddShape(wallBody, ws);

    BodyDef bd;
    bd.kind = BodyKind::Dynamic;
    // Angle 0 goes straight along +z into the wall. Speed 10 at 30 degrees gives v = (5, 0, 8.66).
    const float a = glm::radians(c.angleDegrees);
    const Vec3 v = Vec3(std::sin(a), 0, std::cos(a)) * c.speed;
    // The two halves of 0.5 bring the faces together and the rest is the gap. At speed 30 the gap
    // is 0.9 and a step covers 0.6, so a head-on box meets the wall during the second step. An
    // angle slows the approach by its cosine, which the ten tries below leave room for.
    bd.position = {0, 0, 10 - 0.5f - 0.5f - c.speed * kDt * 1.5f};  // hits within two steps
    bd.velocity = v;
    BodyId box = world.CreateBody(bd);
    ShapeDef bs;
    bs.size = {1, 1, 1};
    const ShapeId boxShape = world.AddShape(box, bs);

    // Points into the world's own event list, which the next step refills. The loop stops stepping
    // as soon as it is set, and no step may be added between here and the last use of `begin` or
    // of `Points()`.
    const ContactEvent* begin = nullptr;
    for (int i = 0; i < 10 && !begin; ++i) {
        Step();
        for (const ContactEvent& e : world.Events())
            if (e.phase == ContactPhase::Begin) begin = &e;
    }
    ASSERT_NE(begin, nullptr);
    // The checks below read the point at `firstPoint`, which exists only if the event has points.
    ASSERT_GT(begin->pointCount, 0u);
    // Seen from the wall (`a`, the lower slot): the box comes at it with v.
    EXPECT_EQ(begin->a, wall);
    EXPECT_EQ(begin->b, boxShape);
    EXPECT_NEAR(begin->relativeVelocity.x, v.x, 1e-3f);
    EXPECT_NEAR(begin->relativeVelocity.z, v.z, 1e-3f);
    for (uint32_t i = 0; i < begin->pointCount; ++i) {
        // Points of all events share one list; an event owns the `pointCount` entries from
        // `firstPoint` on.
        const ContactPoint& p = world.Points()[begin->firstPoint + i];
        EXPECT_NEAR(p.normal.z, 1.0f, 1e-3f);  // away from the box, towards the wall
        // Within the overlap the step allowed, on the wall's face.
        EXPECT_NEAR(p.point.z, 9.5f, 0.05f + c.speed * kDt * 0.5f);
    }
    // The closing speed along the normal is the speed's normal part.
    const Vec3 n = world.Points()[begin->firstPoint].normal;
    // The normal runs along z, so sideways motion drops out: speed 20 at 45 degrees closes at
    // 14.14.
    EXPECT_NEAR(glm::dot(begin->relativeVelocity, n), c.speed * std::cos(a), 1e-2f);
    // The wall pushed back: the impulse on the wall points into it.
    EXPECT_GT(begin->impulse.z, 0);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndAngles, HeadOnHit,
                         ::testing::Values(HeadOn{5, 0}, HeadOn{14, 0}, HeadOn{30, 0}, HeadOn{10, 30},
                                           HeadOn{20, 45}),
                         [](const auto& info) {
                             // gtest needs unique names made of letters, digits and underscores,
                             // hence the cast to int: {20, 45} becomes speed20_angle45. Cases that
                             // differ only in a fraction would get the same name.
                             return "speed" + std::to_string(int(info.param.speed)) + "_angle" +
                                    std::to_string(int(info.param.angleDegrees));
                         });

TEST_F(World, LayersThatTheMatrixSeparatesNeverTouch) {
    std::array<unsigned, 32> masks;
    masks.fill(~0u);
    const int ghost = 8, floorLayer = 9;
    // Bit n of a layer's mask says whether it meets layer n. The bit is cleared on both sides to
    // keep the matrix symmetric.
    masks[ghost] &= ~(1u << floorLayer);
    masks[floorLayer] &= ~(1u << ghost);
    world.SetLayerMasks(masks);
    Ground(floorLayer);
    BodyId falling = Ball({0, 1, 0}, ghost);
    const ShapeId fallingShape = lastShape;
    BodyId resting = Ball({3, 1, 0}, 0);
    // Two seconds: a ball that nothing stops falls nearly 20 m, far past the -5 checked below,
    // while the one on layer 0 stays at about 0.5.
    Step(100);
    EXPECT_LT(world.Position(falling).y, -5.0f);
    EXPECT_GT(world.Position(resting).y, 0.4f);
    EXPECT_EQ(Count(ContactPhase::Begin, fallingShape, ground), 0);

    // Within one body, a child on a separated layer passes through while its
    // sibling holds the body up.
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.position = {-3, 2, 0};
    BodyId pair = world.CreateBody(d);
    ShapeDef s;
    s.kind = ShapeKind::Sphere;
    // The ghost sphere hangs 1 below the body's origin, so it reaches the floor first and has to
    // sink through it before its sibling lands.
    s.localPosition = {0, -1, 0};
    s.layer = ghost;
    const ShapeId low = world.AddShape(pair, s);
    s.localPosition = {0.5f, 0, 0};
    s.layer = 0;
    const ShapeId high = world.AddShape(pair, s);
    // The sphere that carries the body sits 0.5 to the side of its origin. Unless rotation is
    // frozen, the body would tip over and its height would say nothing about which child held it.
    world.SetFreeze(pair, 0, AllAxes);
    log.clear();
    Step(150);
    EXPECT_EQ(Count(ContactPhase::Begin, low, ground), 0);
    EXPECT_EQ(Count(ContactPhase::Begin, high, ground), 1);
    // The upper sphere is level with the body's origin, so the body rests at 0.5. Held by the
    // lower sphere it would rest at 1.5.
    EXPECT_NEAR(world.Position(pair).y, 0.5f, 0.05f);
}

// Both balls start inside the 4 m cube, so ten steps give one begin and nine stays for each of
// them. Without gravity nothing leaves the zone.
TEST_F(World, TriggerStayComesOncePerStepForEveryShapeInside) {
    world.SetGravity({0, 0, 0});
    BodyDef td;
    BodyId zone = world.CreateBody(td);
    ShapeDef ts;
    ts.size = {4, 4, 4};
    ts.isTrigger = true;
    const ShapeId trigger = world.AddShape(zone, ts);
    BodyId one = Ball({-1, 0, 0});
    const ShapeId a = lastShape;
    Ball({1, 0, 0});
    const ShapeId b = lastShape;
    world.Sleep(one);  // sleeping bodies inside still count
    Step(10);
    EXPECT_EQ(Count(ContactPhase::Begin, trigger, a), 1);
    EXPECT_EQ(Count(ContactPhase::Begin, trigger, b), 1);
    EXPECT_EQ(Count(ContactPhase::Stay, trigger, a), 9);
    EXPECT_EQ(Count(ContactPhase::Stay, trigger, b), 9);
    for (const ContactEvent& e : log) {
        EXPECT_TRUE(e.trigger);
        EXPECT_EQ(e.a, trigger);  // the trigger is always first
    }
    // Triggers do not push.
    EXPECT_NEAR(world.Position(one).x, -1, 1e-5f);
}

// The blade's front is 1.5 ahead of the car's origin and the near side of the post is at z = 5.75.
// They meet after 4.25 m, at 0.2 m per step during the 22nd of the 30 steps.
TEST_F(World, ATriggerOnAMovingBodyFollowsItAndIgnoresItsOwnBody) {
    world.SetGravity({0, 0, 0});
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.velocity = {0, 0, 10};
    BodyId car = world.CreateBody(d);
    ShapeDef solid;
    const ShapeId body = world.AddShape(car, solid);
    ShapeDef blade;
    blade.isTrigger = true;
    blade.localPosition = {0, 0, 1};
    blade.size = {1, 1, 1};
    const ShapeId trig = world.AddShape(car, blade);
    BodyDef zd;
    zd.kind = BodyKind::Static;
    zd.position = {0, 0, 6};
    BodyId post = world.CreateBody(zd);
    ShapeDef ps;
    ps.kind = ShapeKind::Sphere;
    ps.radius = 0.25f;
    const ShapeId postShape = world.AddShape(post, ps);
    Step(30);
    EXPECT_EQ(Count(ContactPhase::Begin, trig, body), 0);
    EXPECT_EQ(Count(ContactPhase::Begin, trig, postShape), 1);
}

struct OverlapCase {
    const char* name;
    float distance;  // of the ball's surface from the query centre
    int ballLayer;
    unsigned mask;
    bool found;
};

class Overlap : public World, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlap, FindsShapesByDistanceAndLayer) {
    const OverlapCase c = GetParam();
    world.SetGravity({0, 0, 0});
    // The ball's nearest point lies at x = 10 + distance and the query has a radius of 10. So -0.1
    // puts it at 9.9, just inside, and 0.05 puts it at 10.05, just outside.
    Ball({10 + c.distance + 0.5f, 0, 0}, c.ballLayer);
    const ShapeId s = lastShape;
    const auto found = world.OverlapSphere({0, 0, 0}, 10, c.mask);
    EXPECT_EQ(std::find(found.begin(), found.end(), s) != found.end(), c.found);
}

// The two layer cases share the distance of "inside", so the mask alone decides them: `1u << 3`
// selects layer 3 and its complement selects all the others.
INSTANTIATE_TEST_SUITE_P(Cases, Overlap,
                         ::testing::Values(OverlapCase{"inside", -0.1f, 0, ~0u, true},
                                           OverlapCase{"outside", 0.05f, 0, ~0u, false},
                                           OverlapCase{"far", 5, 0, ~0u, false},
                                           OverlapCase{"layerInMask", -0.1f, 3, 1u << 3, true},
                                           OverlapCase{"layerNotInMask", -0.1f, 3, ~(1u << 3), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole vectors are compared, so the order of the result is checked too: the shapes come in the
// order they were added. No step runs before the queries.
TEST_F(World, OverlapListsEveryShapeOfABodyOnceAndSkipsTriggersWhenAsked) {
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    BodyId b = world.CreateBody(d);
    ShapeDef s;
    s.kind = ShapeKind::Sphere;
    s.localPosition = {1, 0, 0};
    const ShapeId s1 = world.AddShape(b, s);
    s.localPosition = {-1, 0, 0};
    const ShapeId s2 = world.AddShape(b, s);
    // This shape shares a body with shapes that are hit, so a query that tested bodies instead of
    // single shapes would wrongly list it.
    s.localPosition = {0, 0, 30};  // far from the query
    world.AddShape(b, s);
    s.localPosition = {0, 1, 0};
    // The same `ShapeDef` is edited from shape to shape and its settings carry over, so the
    // trigger has to be added last.
    s.isTrigger = true;
    const ShapeId t = world.AddShape(b, s);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 3), (std::vector<ShapeId>{s1, s2, t}));
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 3, ~0u, false), (std::vector<ShapeId>{s1, s2}));
}

struct ExplosionCase {
    float distance;  // from the centre to the ball's surface
    float expectedSpeed;
};

class Explosion : public World, public ::testing::WithParamInterface<ExplosionCase> {};

// Expected speed is impulse / mass * (1 - distance / radius): at distance 5 that is 20 / 2 * (1 -
// 5 / 10) = 5. Beyond the radius of 10 it is zero. The velocity changes in the call itself, so no
// step is needed.
TEST_P(Explosion, FallsOffLinearlyWithDistance) {
    const ExplosionCase c = GetParam();
    world.SetGravity({0, 0, 0});
    BodyId ball = Ball({c.distance + 0.5f, 0, 0});
    world.SetMass(ball, 2);
    world.AddExplosion(ball, 20, {0, 0, 0}, 10, 0, ForceMode::Impulse);
    const Vec3 v = world.Velocity(ball);
    EXPECT_NEAR(glm::length(v), c.expectedSpeed, 1e-3f);
    if (c.expectedSpeed > 0) {
        EXPECT_GT(v.x, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, Explosion,
                         ::testing::Values(ExplosionCase{0, 10}, ExplosionCase{5, 5}, ExplosionCase{9, 1},
                                           ExplosionCase{10.5f, 0}));

// The push acts as if it came from 1 m below the centre: towards a ball 4 m away its direction is
// (4, 1), hence the slope of 1/4. If the mass of 4 counted, the speed would be 2 instead of 8.
TEST_F(World, TheUpwardModifierLiftsAndModesScaleByMass) {
    world.SetGravity({0, 0, 0});
    BodyId ball = Ball({4, 0, 0});
    world.SetMass(ball, 4);
    world.AddExplosion(ball, 8, {0, 0, 0}, 0, 1, ForceMode::VelocityChange);
    const Vec3 v = world.Velocity(ball);
    EXPECT_NEAR(glm::length(v), 8, 1e-3f);  // radius 0: no fall-off; velocity change ignores mass
    EXPECT_GT(v.y, 0);
    EXPECT_NEAR(v.y / v.x, 1.0f / 4.0f, 1e-3f);
}

TEST_F(World, KinematicBodiesFollowTheirTargetAndPushDynamicOnes) {
    world.SetGravity({0, 0, 0});
    BodyDef d;
    d.kind = BodyKind::Kinematic;
    BodyId pusher = world.CreateBody(d);
    ShapeDef s;
    world.AddShape(pusher, s);
    BodyId ball = Ball({2, 0, 0});
    for (int i = 1; i <= 50; ++i) {
        // The target is set before each step, which then carries the body there. It advances 0.05
        // per step, that is 2.5 m/s, and ends at 2.5 after 50 steps.
        world.MoveKinematic(pusher, {i * 0.05f, 0, 0}, Quat(1, 0, 0, 0));
        Step();
    }
    EXPECT_NEAR(world.Position(pusher).x, 2.5f, 1e-4f);
    EXPECT_GT(world.Position(ball).x, 3.0f);
    // Switching to dynamic at run time lets gravity act on it.
    world.SetGravity({0, -9.81f, 0});
    world.SetKind(pusher, BodyKind::Dynamic);
    // Ten steps are 0.2 s, in which a free body falls about 0.2 m, twice what is asked for.
    Step(10);
    EXPECT_LT(world.Position(pusher).y, -0.1f);
}

// The balls end up 0.6 apart although their radii add up to 1, an overlap of 0.4. The teleport
// itself has to wake them, as the check before the first step shows; bodies left asleep would stay
// stuck in each other.
TEST_F(World, TeleportingSleepersIntoEachOtherWakesThemAndTheyPart) {
    world.SetGravity({0, 0, 0});
    BodyId a = Ball({-5, 0, 0});
    BodyId b = Ball({5, 0, 0});
    world.Sleep(a);
    world.Sleep(b);
    world.Teleport(a, {-0.3f, 0, 0}, Quat(1, 0, 0, 0));
    world.Teleport(b, {0.3f, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_FALSE(world.IsSleeping(a));
    Step(20);
    EXPECT_GT(world.Position(b).x - world.Position(a).x, 0.9f);
}

// A body moved by code is found where it now is by every kind of query before the
// next step, whichever layers the queries look at first, and after a step too.
TEST_F(World, QueriesFindABodyMovedByCodeAtItsNewPlaceBeforeAndAfterTheStep) {
    world.SetGravity({0, 0, 0});
    constexpr int kLayer = 3;
    BodyId ball = Ball({0, 0, 0}, kLayer);
    const ShapeId shape = lastShape;
    Step();
    const unsigned other = ~(1u << kLayer);
    const unsigned its = 1u << kLayer;
    struct Case {
        const char* what;
        Vec3 to;
        bool sleepAfterMove;
        bool stepFirst;
    };
    // The cases run on one body, so each starts where the one before left it, and `from` is the
    // previous target.
    for (const Case& c : std::vector<Case>{{"far off", {40, 0, 0}, false, false},
                                           {"far off, put to sleep, stepped", {-40, 0, 25}, true, true},
                                           {"nearby, stepped", {3, 0, 0}, false, true}}) {
        const Vec3 from = world.Position(ball);
        world.Teleport(ball, c.to, Quat(1, 0, 0, 0));
        if (c.sleepAfterMove) world.Sleep(ball);
        // A query that cannot meet its layer first: it must not hide the body from the next.
        EXPECT_FALSE(world.Raycast(c.to + Vec3(0, 5, 0), c.to - Vec3(0, 5, 0), other)) << c.what;
        if (c.stepFirst) Step();
        const auto hit = world.Raycast(c.to + Vec3(0, 5, 0), c.to - Vec3(0, 5, 0), its);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->shape, shape) << c.what;
        // The ray comes straight down on a sphere of radius 0.5 centred at y = 0, so it meets the
        // top.
        EXPECT_NEAR(hit->point.y, 0.5f, 1e-3) << c.what;
        const auto found = world.OverlapSphere(c.to, 0.2f, its);
        EXPECT_EQ(found, std::vector<ShapeId>{shape}) << c.what;
        EXPECT_TRUE(world.OverlapSphere(from, 0.2f, its).empty()) << c.what << ": nothing left at the old place";
        Step();
    }
}

// Both gravity and the upward velocity of 5 must come to nothing, while x is free and covers 1 m
// in the 50 steps. At y = 3 the ball is clear of the ground, so no friction slows it.
TEST_F(World, FrozenAxesHold) {
    Ground();
    BodyId ball = Ball({0, 3, 0});
    world.SetFreeze(ball, AxisY, 0);
    world.SetVelocity(ball, {1, 5, 0});
    Step(50);
    EXPECT_NEAR(world.Position(ball).y, 3, 1e-4f);
    EXPECT_NEAR(world.Position(ball).x, 1, 0.05f);
}

TEST_F(World, RaysFindTheNearestShapeExactlyAndSkipWhatTheyAreToldTo) {
    world.SetGravity({0, 0, 0});
    // A floor far wider than Bullet's own ray test holds on to.
    BodyDef fd;
    fd.position = {0, -0.5f, 0};
    BodyId floor = world.CreateBody(fd);
    ShapeDef fs;
    fs.size = {4000, 1, 4000};
    const ShapeId floorShape = world.AddShape(floor, fs);
    // The floor reaches 2000 m from the origin each way, so all three rays hit it, two of them far
    // out. They run from y = 1 to y = -1 and cross the top face at y = 0, halfway, hence a
    // fraction of 0.5.
    for (float x : {0.0f, 700.0f, -1900.0f}) {
        const auto hit = world.Raycast({x, 1, 1500}, {x, -1, 1500});
        ASSERT_TRUE(hit) << x;
        EXPECT_EQ(hit->shape, floorShape);
        EXPECT_NEAR(hit->point.y, 0, 1e-4f);
        EXPECT_NEAR(hit->normal.y, 1, 1e-5f);
        EXPECT_NEAR(hit->fraction, 0.5f, 1e-4f);
    }
    // A body of two spheres and a trigger: the right child, triggers on request.
    BodyDef bd;
    bd.kind = BodyKind::Dynamic;
    bd.position = {0, 5, 0};
    BodyId body = world.CreateBody(bd);
    ShapeDef s;
    s.kind = ShapeKind::Sphere;
    s.localPosition = {-2, 0, 0};
    world.AddShape(body, s);
    s.localPosition = {2, 0, 0};
    s.layer = 4;
    const ShapeId right = world.AddShape(body, s);
    ShapeDef t;
    t.isTrigger = true;
    t.size = {1, 1, 1};
    t.localPosition = {2, 2, 0};
    const ShapeId trigger = world.AddShape(body, t);
    // Along this line from the top lie the trigger from y = 7.5 to 6.5, the right sphere from y =
    // 5.5 down and the floor at y = 0. Each query below removes or adds one of them, and the left
    // sphere is off the line.
    const Vec3 top(2, 20, 0), bottom(2, -20, 0);
    auto h = world.Raycast(top, bottom);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->shape, right);
    EXPECT_NEAR(h->point.y, 5.5f, 1e-3f);
    h = world.Raycast(top, bottom, ~0u, {}, true);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->shape, trigger);
    h = world.Raycast(top, bottom, ~(1u << 4));  // its layer left out: down to the floor
    ASSERT_TRUE(h);
    EXPECT_EQ(h->shape, floorShape);
    h = world.Raycast(top, bottom, ~0u, body);  // the body itself skipped
    ASSERT_TRUE(h);
    EXPECT_EQ(h->shape, floorShape);
    EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, 10, 0}));  // short of everything
}

// A pile of balls, capsules and two-box bodies (compounds, whose child pairs come
// and go while they tumble), a kinematic paddle sweeping through it and a few
// bodies removed halfway: every pose and every contact event, step by step.
std::vector<float> PileRun(int workers) {
    // The worker count is shared by the whole process, so it is put back at the end. A return
    // added in between would leave later tests running with this one.
    jobs::SetWorkers(workers);
    PhysicsWorld w;
    BodyDef g;
    BodyId ground = w.CreateBody(g);
    ShapeDef gs;
    gs.size = {50, 1, 50};
    w.AddShape(ground, gs);
    BodyDef pd;
    pd.kind = BodyKind::Kinematic;
    pd.position = {-6, 1, 0};
    BodyId paddle = w.CreateBody(pd);
    ShapeDef ps;
    ps.size = {0.5f, 2, 8};
    w.AddShape(paddle, ps);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 420; ++i) {
        BodyDef d;
        d.kind = BodyKind::Dynamic;
        // Six bodies to a layer, 0.9 apart in height; `i / 6` is an integer division. Body 8 lands
        // at x = 2 * 0.8 - 2 = -0.4, y = 1 + 0.9 = 1.9, z = -1.
        d.position = {float(i % 6) * 0.8f - 2, 1 + float(i / 6) * 0.9f, float(i % 4) * 0.7f - 1};
        BodyId b = w.CreateBody(d);
        ShapeDef s;
        s.kind = i % 3 == 0 ? ShapeKind::Sphere : i % 3 == 1 ? ShapeKind::Capsule : ShapeKind::Box;
        s.size = {0.6f, 0.3f, 0.3f};
        w.AddShape(b, s);
        if (i % 3 == 2) {
            s.localPosition = {0, 0.3f, 0};
            s.size = {0.3f, 0.3f, 0.6f};
            w.AddShape(b, s);
        }
        bodies.push_back(b);
    }
    std::vector<float> out;
    for (int step = 0; step < 240; ++step) {
        w.MoveKinematic(paddle, {-6 + float(step) * 0.05f, 1, 0}, {1, 0, 0, 0});
        // Removes 60 of the 420 bodies, those whose index divides by 7. The loop that reads the
        // final poses has to skip the same ones, as their handles are no longer valid.
        if (step == 120)
            for (size_t i = 0; i < bodies.size(); i += 7) w.DestroyBody(bodies[i]);
        w.Step(kDt);
        // Events are written in the order the world lists them, so a run that finds the same
        // contacts in another order counts as different.
        for (const ContactEvent& e : w.Events())
            out.insert(out.end(), {float(e.phase), float(e.a.slot), float(e.b.slot), e.impulse.y});
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i % 7 == 0) continue;
        const Vec3 p = w.Position(bodies[i]);
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    jobs::SetWorkers(jobs::kMaxWorkers);
    return out;
}

// The narrow phase runs in blocks over the job workers; nothing of it may show in
// the results, bit for bit.
TEST(PhysicsWorldRuns, TheSameWorldStepsTheSameWayTwiceAndWithAnyNumberOfWorkers) {
    const std::vector<float> alone = PileRun(1);
    // The 360 surviving bodies give 1080 numbers and each event gives four, so passing 2000 takes
    // more than 230 events.
    ASSERT_GT(alone.size(), 2000u);  // plenty of contact events, not only the poses
    // Repeats the run with one worker first: if this already differs, the cause is not the split
    // over the workers.
    EXPECT_EQ(PileRun(1), alone);
    for (int workers = 2; workers <= jobs::kMaxWorkers; ++workers)
        EXPECT_EQ(PileRun(workers), alone) << workers << " workers";
}

}  // namespace
}  // namespace rt
