#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Random.h"

namespace rt {
namespace {

TEST(Math, EulerAnglesRoundTripAndAxesPointWhereExpected) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {0, 0, 45}, {10, 20, 30}, {350, 270, 5}, {45, 180, 0}};
    for (Vec3 e : cases) {
        const Quat q = math::Euler(e);
        const Quat back = math::Euler(math::EulerAngles(q));
        EXPECT_GT(std::abs(glm::dot(q, back)), 0.9999f) << e.x << " " << e.y << " " << e.z;
    }
    const Quat yaw = math::Euler(0, 90, 0);
    const Vec3 f = yaw * math::Forward;
    EXPECT_NEAR(f.x, 1, 1e-5);  // turning right by 90 degrees faces +X
    const Vec3 up = math::Euler(-90, 0, 0) * math::Forward;
    EXPECT_NEAR(up.y, 1, 1e-5);  // negative pitch looks up
}

TEST(Math, TransformsComposeAndReparentKeepsWorldPlacement) {
    Engine engine;
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = engine.CreateObject("child");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(math::Euler(0, 90, 0));
    child->transform().SetPosition({10, 0, 5});
    child->transform().SetParent(&parent->transform(), true);
    const Vec3 p = child->transform().position();
    EXPECT_NEAR(glm::distance(p, Vec3(10, 0, 5)), 0, 1e-4);
    const Vec3 local = child->transform().localPosition();
    EXPECT_NEAR(glm::distance(local, Vec3(-5, 0, 0)), 0, 1e-4);
    child->transform().SetParent(nullptr, false);
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(-5, 0, 0)), 0, 1e-4);

    GameObject* looker = engine.CreateObject("looker");
    looker->transform().LookAt({0, 0, -10});
    EXPECT_NEAR(glm::distance(looker->transform().forward(), Vec3(0, 0, -1)), 0, 1e-4);
    looker->transform().Translate({0, 0, 2});
    EXPECT_NEAR(glm::distance(looker->transform().position(), Vec3(0, 0, -2)), 0, 1e-4);
    looker->transform().Rotate(math::Up, 90, Space::World);
    EXPECT_NEAR(glm::distance(looker->transform().forward(), Vec3(-1, 0, 0)), 0, 1e-4);
}

TEST(Math, PerlinNoiseMatchesTheReferenceAlgorithm) {
    // The reference implementation's own sample, and slices at z = 0 worked out with it.
    EXPECT_NEAR(math::ImprovedNoise(3.14, 42, 7), 0.136919958784, 1e-12);
    struct Case {
        float x, y, expected;
    };
    const Case cases[] = {{0.5f, 0.5f, 0.375f},           {1.25f, 3.75f, 0.3955212f}, {10.1f, 20.7f, 0.6724722f},
                          {57.3f, 12.9f, 0.6291842f},      {-3.6f, 2.2f, 0.5483722f},  {3, 7, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(math::PerlinNoise(c.x, c.y), c.expected, 2e-5) << c.x << ", " << c.y;
    // The field repeats every 256 units.
    EXPECT_FLOAT_EQ(math::PerlinNoise(1.25f, 3.75f), math::PerlinNoise(257.25f, 3.75f));
}

TEST(Math, PerlinNoiseIsContinuousAndStaysWithinZeroToOne) {
    // Walk a diagonal across many lattice cells in small steps: no jump anywhere,
    // lattice edges included, and the values cover a good part of 0..1.
    const float step = 1e-3f;
    float lowest = 1, highest = 0, largestJump = 0;
    float previous = math::PerlinNoise(0.3f, 0.1f);
    for (int i = 1; i < 40000; ++i) {
        const float t = float(i) * step;
        const float v = math::PerlinNoise(0.3f + t, 0.1f + 0.7f * t);
        largestJump = std::max(largestJump, std::abs(v - previous));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        previous = v;
    }
    EXPECT_LT(largestJump, 4 * step);
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 1);
    EXPECT_LT(lowest, 0.25f);
    EXPECT_GT(highest, 0.75f);
}

// A change marks only its own node and the nodes below learn of it when read:
// every interleaving of moves, reads and cleared marks must still leave every
// node's world placement and changed mark right.
TEST(Math, RepeatedChangesKeepEveryNodesPlacementAndChangedMarkRight) {
    Engine engine;
    Transform* chain[4];
    for (int i = 0; i < 4; ++i) {
        chain[i] = &engine.CreateObject("n" + std::to_string(i))->transform();
        if (i > 0) chain[i]->SetParent(chain[i - 1], false);
        chain[i]->SetLocalPosition({1, 0, 0});
    }
    Transform& root = *chain[0];
    Transform& mid = *chain[1];
    Transform& leaf = *chain[3];
    // Moves with no read between them.
    root.Translate({0, 0, 1});
    root.Rotate(math::Up, 90);
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, -2)), 0, 1e-4);
    for (Transform* t : chain) EXPECT_TRUE(t->hasChanged());
    // A mark cleared below a dirty node comes back with the next change above it.
    root.SetLocalPosition({4, 0, 0});  // everything below is dirty again, unread
    leaf.ClearChanged();
    mid.ClearChanged();
    root.SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(mid.hasChanged());
    EXPECT_TRUE(leaf.hasChanged());
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(5, 0, -3)), 0, 1e-4);
    // A read of the leaf cleans its ancestors; a change of the middle still reaches it.
    mid.SetLocalRotation(math::Euler(0, -90, 0));
    root.SetPositionAndRotation({0, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, 2)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(chain[2]->position(), Vec3(1, 0, 1)), 0, 1e-4);
    // Cleared marks stay clear while nothing above moves, read or not, and a
    // change below reaches no node above it.
    for (Transform* t : chain) t->ClearChanged();
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, 2)), 0, 1e-4);
    for (Transform* t : chain) EXPECT_FALSE(t->hasChanged());
    chain[2]->SetLocalScale(Vec3(2));
    EXPECT_FALSE(mid.hasChanged());
    EXPECT_TRUE(chain[2]->hasChanged());
    EXPECT_TRUE(leaf.hasChanged());
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, 3)), 0, 1e-4);
}

TEST(Random, IntegerRangesExcludeTheUpperEndAndFloatRangesIncludeBoth) {
    Random random(1);
    std::map<int, int> seen;
    for (int i = 0; i < 10000; ++i) ++seen[random.Range(0, 4)];
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.begin()->first, 0);
    EXPECT_EQ(seen.rbegin()->first, 3);
    EXPECT_EQ(random.Range(5, 5), 5);
    for (int i = 0; i < 10000; ++i) {
        const float f = random.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    random.Seed(42);
    const int a = random.Range(0, 1000000);
    random.Seed(42);
    EXPECT_EQ(random.Range(0, 1000000), a) << "a seed repeats the sequence";
}

}  // namespace
}  // namespace rt
