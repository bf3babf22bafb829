/*
 * Checks which camera counts as the main one as cameras are switched off, switched on and
 * destroyed, and how world points map to the screen and back. One projection test holds
 * WorldToScreenPoint to pixels worked out by hand; the other then uses that method to check
 * ScreenPointToRay.
 */
#include <gtest/gtest.h>

#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

class Cameras : public RenderFixture {};

TEST_F(Cameras, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    GameObject* other = engine.CreateObject("Minimap");
    other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), nullptr) << "an untagged camera is not the main one";
    Camera* first = AddCamera({0, 0, 0}, {0, 0, 1});
    Camera* second = AddCamera({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(Camera::main(engine), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(engine), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(engine), first);
    // The second camera is still inactive here, so destroying the first leaves no candidate at
    // all.
    engine.DestroyImmediate(&first->gameObject());
    EXPECT_EQ(Camera::main(engine), nullptr) << "a destroyed camera leaves no dangling entry";
}

// A camera at the origin looking along +Z with a 90 degree view on a square
// screen: points map to pixels from the bottom-left, z is the distance ahead.
TEST_F(Cameras, WorldToScreenPointMapsToPixelsFromTheBottomLeft) {
    Camera::SetHeadlessScreenSize(engine, {800, 800});
    Camera* camera = AddCamera({0, 0, 0}, {0, 0, 1});
    camera->fieldOfView = 90;
    struct Case {
        Vec3 world, screen;
    };
    // At 90 degrees half the view's width equals the distance ahead, so a point lands at 400 + 400
    // * x / z, and likewise for y: (0, 5, 10) gives y = 400 + 400 * 5 / 10 = 600.
    for (const Case& c : std::vector<Case>{{{0, 0, 10}, {400, 400, 10}},
                                           {{10, 0, 10}, {800, 400, 10}},   // +X is right
                                           {{0, 5, 10}, {400, 600, 10}},    // +Y is up
                                           {{-5, -5, 5}, {0, 0, 5}},
                                           {{0, 0, -4}, {400, 400, -4}}}) {  // behind: negative depth
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 0.01) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 0.001) << c.world.x << "," << c.world.y << "," << c.world.z;
    }
    Camera::SetHeadlessScreenSize(engine, {1280, 720});
}

TEST_F(Cameras, ScreenPointsAndRaysMeetAgain) {
    Camera* camera = AddCamera({3, 8, -12}, {0, 0, 0});
    camera->gameObject().transform().Rotate({0, 0, 1}, 15);  // a rolled view, as the chase camera's
    const Vec3 target{2, 1, 4};
    const Vec3 screen = camera->WorldToScreenPoint(target);
    Vec3 origin, direction;
    camera->ScreenPointToRay({screen.x, screen.y}, origin, direction);
    const Vec3 toTarget = target - origin;
    // For a direction of unit length this is the sine of the angle between the ray and the target.
    EXPECT_NEAR(glm::length(glm::cross(direction, toTarget)) / glm::length(toTarget), 0, 1e-4);
    // The sine is also 0 for a ray pointing straight away from the target, which the dot product
    // rules out.
    EXPECT_GT(glm::dot(direction, toTarget), 0);
}

}  // namespace
}  // namespace rt::test
