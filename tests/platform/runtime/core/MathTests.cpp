#include <gtest/gtest.h>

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

// A change walks down only into the part of the hierarchy that is not already
// dirty and changed: every interleaving of moves, reads and cleared marks must
// still leave every node's world placement and changed mark right.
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
    // Moves with no read between them: the second stops at the dirty children.
    root.Translate({0, 0, 1});
    root.Rotate(math::Up, 90);
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, -2)), 0, 1e-4);
    for (Transform* t : chain) EXPECT_TRUE(t->hasChanged);
    // A mark cleared below a dirty node comes back with the next change above it.
    root.SetLocalPosition({4, 0, 0});  // everything below is dirty again, unread
    leaf.ClearChanged();
    mid.ClearChanged();
    root.SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(mid.hasChanged);
    EXPECT_TRUE(leaf.hasChanged);
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(5, 0, -3)), 0, 1e-4);
    // A read of the leaf cleans its ancestors; a change of the middle still reaches it.
    mid.SetLocalRotation(math::Euler(0, -90, 0));
    root.SetPositionAndRotation({0, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_NEAR(glm::distance(leaf.position(), Vec3(1, 0, 2)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(chain[2]->position(), Vec3(1, 0, 1)), 0, 1e-4);
}

TEST(Random, IntegerRangesExcludeTheUpperEndAndFloatRangesIncludeBoth) {
    Random::Seed(1);
    std::map<int, int> seen;
    for (int i = 0; i < 10000; ++i) ++seen[Random::Range(0, 4)];
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.begin()->first, 0);
    EXPECT_EQ(seen.rbegin()->first, 3);
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 10000; ++i) {
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    Random::Seed(42);
    const int a = Random::Range(0, 1000000);
    Random::Seed(42);
    EXPECT_EQ(Random::Range(0, 1000000), a) << "a seed repeats the sequence";
}

}  // namespace
}  // namespace rt
