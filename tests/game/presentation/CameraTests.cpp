// The chase camera: the rig's origin, height, zoom, sideways shift and roll as the
// vehicle moves, the easing of the field of view, the hand-over from the rig's
// animator at the start of play, and the shake of hard hits with its comfort switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/presentation/QX_Camera.h"
#include "game/session/ComfortOptions.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

// A rig at (0, 2, 0) with its camera 3 units behind it, and a stand-in vehicle.
const char* kRig = R"({
  "objects": [
    {"name": "Rig", "position": [0, 2, 0], "components": [{"type": "QX_Camera"}],
     "children": [{"name": "Lens", "position": [0, 1, -3], "rotation": [10, 0, 0],
                   "components": [{"type": "Camera", "fieldOfView": 60}]}]},
    {"name": "Car", "position": [0, 5, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "QX_PlayerManager"}]}
  ]
})";

// Loads the small scene above, whose round numbers let the tests work out each expected position
// by hand. There is no game manager in it, so the tests raise the session's events themselves.
class ChaseCamera : public GameTest {
protected:
    void SetUp() override {
        rt::Json scene = rt::Json::parse(kRig);
        // The animator goes on the first object, the rig, and its tracks reach the camera by the
        // child's name. Both clips move the camera's local position, the same value the rig takes
        // over at the start of play.
        if (withAnimator)
            scene["objects"][0]["components"].push_back(rt::Json::parse(R"({"type": "Animator", "layers": [{"states": [
                {"name": "Intro", "clip": {"loop": false, "tracks": [{"path": "Lens", "property": "Position", "keys": [[0, 0, 9, -9], [1, 0, 8, -8]]}]}},
                {"name": "CountDown", "clip": {"loop": false, "tracks": [{"path": "Lens", "property": "Position", "keys": [[0, 0, 4, -4], [3, 0, 2, -2]]}]}}]}]})"));
        engine->scenes().LoadSceneFromJson("Rig", scene, "rig.json");
        Run(0.02);
        rig = Find("Rig")->GetComponent<QX_Camera>();
        lens = Find("Lens")->GetComponent<rt::Camera>();
        car = Find("Car")->GetComponent<QX_PlayerManager>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(rig && lens && car);
    }
    // What the session raises at spawn and at the start of play.
    void Spawn() { QX_GamePlayManager::OnPlayerSpawned.Raise(car); }
    // Raised after Spawn throughout, so the rig has been given its vehicle by the time play
    // starts.
    void Start() { QX_GamePlayManager::OnGameStarted.Raise(); }
    void Place(rt::Vec3 p) { car->transform().SetPosition(p); }
    rt::Vec3 RigAt() const { return rig->transform().position(); }

    // Read by SetUp, so it has to be set in a constructor; a test body would be too late.
    bool withAnimator = false;
    QX_Camera* rig = nullptr;
    rt::Camera* lens = nullptr;
    QX_PlayerManager* car = nullptr;
};

class AnimatedChaseCamera : public ChaseCamera {
protected:
    AnimatedChaseCamera() { withAnimator = true; }
};

TEST_F(ChaseCamera, TheViewSnapsTo5DegreesAtTheStartOfPlayAndWidensFrameByFrame) {
    rig->canTrack = false;
    Spawn();
    Place({0, 5, 4});
    Run(0.1);
    EXPECT_EQ(lens->fieldOfView, 60) << "no tracking before play while canTrack is off";
    EXPECT_EQ(RigAt(), rt::Vec3(0, 2, 0));

    // The checks that follow run without a frame in between, so the snap has to happen while the
    // event is handled. The rig rises from 2 to 5 at once.
    Start();
    EXPECT_TRUE(rig->canTrack);
    EXPECT_EQ(RigAt(), rt::Vec3(0, 5, 0)) << "the origin is at minHeight above the rig's place";
    EXPECT_EQ(rig->origin(), rt::Vec3(0, 5, 0));
    EXPECT_EQ(lens->fieldOfView, 5);
    EXPECT_EQ(lens->transform().localPosition(), rt::Vec3(0, 1, -3)) << "without an animator the camera keeps its place";

    // At 1/60 s the step factor is 3 / 60 = 0.05, so the view goes from 5 to 7.75, then to about
    // 10.36 as the remaining gap shrinks.
    engine->Frame(1.0 / 60);
    EXPECT_NEAR(lens->fieldOfView, 5 + 0.05f * (60 - 5), 1e-3) << "3 x frame time of the way to the target";
    engine->Frame(1.0 / 60);
    EXPECT_NEAR(lens->fieldOfView, 7.75f + 0.05f * (60 - 7.75f), 1e-3);
    Run(4, 1.0 / 60);
    EXPECT_NEAR(lens->fieldOfView, 60, 0.05);
    // A long frame does not overshoot: the step factor stops at 1.
    Place({0, 5, 80});
    // Half a second would give a factor of 1.5 and carry the view from 60 past its target of 20
    // down to 0. Held at 1, it lands on 20.
    engine->Frame(0.5);
    EXPECT_NEAR(lens->fieldOfView, 20, 1e-3);
}

TEST_F(ChaseCamera, HeightAndZoomFollowTheDistanceFromTheOrigin) {
    Spawn();
    Start();
    // Between 10 and 50 units the zoom share runs from 0 to 1, and is held at either end outside
    // that range. Height is 20 times the share and the view 60 minus 40 times it: 30 units give a
    // share of 0.5, so a height of 10 and a view of 40.
    struct Case {
        float distance;
        float height;  // of the rig above the origin
        float fov;     // where the view settles
    };
    const Case cases[] = {{4, 0, 60}, {10, 0, 60}, {30, 10, 40}, {50, 20, 20}, {90, 20, 20}};
    for (const Case& c : cases) {
        Place({0, 5, c.distance});  // straight ahead of the origin: no sideways shift
        Run(6, 1.0 / 30);
        EXPECT_NEAR(rig->distance, c.distance, 1e-3);
        EXPECT_NEAR(RigAt().y, 5 + c.height, 1e-3) << "at " << c.distance;
        EXPECT_NEAR(lens->fieldOfView, c.fov, 0.05) << "at " << c.distance;
        EXPECT_NEAR(rig->field, c.height / 20, 1e-4);
    }
}

// The player's camera distance, kept in the store, scales where the view settles at
// every distance alike; the rig's path does not change. Each choice holds across a
// new start, and the cycle runs near, normal, far and round again.
TEST_F(ChaseCamera, TheStoredCameraDistanceScalesTheViewAtEveryDistance) {
    Spawn();
    Start();
    struct Case {
        comfort::CameraDistance choice;
        float scale;
    };
    const Case cases[] = {{comfort::CameraDistance::Near, 0.8f},
                          {comfort::CameraDistance::Normal, 1},
                          {comfort::CameraDistance::Far, 1.25f}};
    for (const Case& c : cases) {
        comfort::SetCameraDistance(*engine, c.choice);
        // Comes after the choice is stored, so anything that listens finds the new value.
        QX_GamePlayManager::OnGamePaused.Raise(false);  // as the pause panel closes
        for (float distance : {4.0f, 30.0f, 90.0f}) {
            Place({0, 5, distance});
            Run(6, 1.0 / 30);
            // The three distances cover both ends and the middle of the zoom. Near turns 60, 40
            // and 20 into 48, 32 and 16; Far turns them into 75, 50 and 25.
            const float unscaled = distance <= 10 ? 60 : distance >= 50 ? 20 : 40;
            EXPECT_NEAR(lens->fieldOfView, unscaled * c.scale, 0.05) << int(c.choice) << " at " << distance;
            EXPECT_NEAR(RigAt().y, 5 + 20 * rig->field, 1e-3) << "the rig's path is the same";
        }
        // The fallback of -1 shows up a value that was never written, which a fallback of 0 might
        // hide.
        EXPECT_EQ(rt::Prefs::GetInt(*engine, comfort::kCameraDistance, -1), int(c.choice)) << "stored";
    }
    comfort::SetCameraDistance(*engine, comfort::CameraDistance::Far);
    comfort::CycleCameraDistance(*engine);
    EXPECT_EQ(comfort::GetCameraDistance(*engine), comfort::CameraDistance::Near) << "far goes round to near";
    comfort::CycleCameraDistance(*engine);
    EXPECT_EQ(comfort::GetCameraDistance(*engine), comfort::CameraDistance::Normal);
    // 7 matches no choice. The getter falls back to Normal and does not take the nearest end of
    // the range.
    rt::Prefs::SetInt(*engine, comfort::kCameraDistance, 7);
    EXPECT_EQ(comfort::GetCameraDistance(*engine), comfort::CameraDistance::Normal) << "a stored value out of range";
}

TEST_F(ChaseCamera, TheRigShiftsSidewaysLooksAtTheVehicleAndRollsWithTheSidewaysSum) {
    Spawn();
    Start();
    const rt::Vec3 car10{10, 5, 0};  // 10 units right of the origin: no zoom yet
    Place(car10);
    // One frame is enough, because the rig's position and rotation are set outright; only the
    // field of view is eased.
    engine->Frame(1.0 / 60);
    EXPECT_NEAR(RigAt().x, 1, 1e-4) << "a tenth of the vehicle's sideways offset";
    EXPECT_NEAR(RigAt().y, 5, 1e-4);
    const rt::Vec3 toCar = glm::normalize(car10 - RigAt());
    EXPECT_NEAR(glm::dot(rig->transform().forward(), toCar), 1, 1e-4) << "looks at the vehicle";
    // Rolled about its forward axis by (rig x + vehicle x) x 0.25 degrees.
    const rt::Quat unrolled = rt::math::LookRotation(toCar, rt::math::Up);
    // Multiplying on the right rolls the rig about its own forward axis after it has turned to the
    // vehicle. On the left, the roll would be about the world's z axis.
    const rt::Quat expected = unrolled * rt::math::Euler(0, 0, (1 + 10) * 0.25f);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(rig->transform().rotation(), expected)), 1, 1e-5);
    EXPECT_NEAR(rt::math::Angle(rig->transform().up(), unrolled * rt::math::Up), 2.75f, 0.01f);
}

TEST_F(ChaseCamera, APausedGameHoldsTheZoomButStillPlacesTheRig) {
    Spawn();
    Start();
    Place({0, 5, 4});
    // After one second the view is still a few degrees short of 60, so it would visibly move if
    // the pause did not hold it.
    Run(1, 1.0 / 60);
    const float fov = lens->fieldOfView;
    // With the time scale at 0 the easing factor, 3 times the frame time, is 0 as well. The rig's
    // placement does not depend on frame time.
    engine->time().SetScale(0);
    // About 63 units from the origin, past the end of the zoom: the height is 5 + 20 = 25 and the
    // sideways shift a tenth of 20.
    Place({20, 5, 60});
    Run(0.5, 1.0 / 60);
    EXPECT_EQ(lens->fieldOfView, fov);
    EXPECT_NEAR(RigAt().x, 2, 1e-4);
    EXPECT_NEAR(RigAt().y, 25, 1e-4);
    EXPECT_GT(glm::dot(rig->transform().forward(), glm::normalize(rt::Vec3(20, 5, 60) - RigAt())), 0.9999f);
}

TEST_F(AnimatedChaseCamera, TheCountdownPlaysItsClipAndPlayHandsTheCameraToTheRig) {
    auto* animator = Find("Rig")->GetComponent<rt::Animator>();
    EXPECT_EQ(animator->CurrentState(), "Intro");
    rig->canTrack = false;
    Spawn();
    QX_GamePlayManager::OnCountDownStarted.Raise();
    EXPECT_EQ(animator->CurrentState(), "CountDown");
    // Halfway through the three-second clip, between heights 4 and 2.
    Run(1.5);
    EXPECT_NEAR(lens->transform().localPosition().y, 3, 0.05) << "the clip moves the camera";
    Start();
    EXPECT_FALSE(animator->enabled());
    // With an animator the camera is moved onto the rig itself, with no offset or turn of its own,
    // so no pose from the clip remains.
    EXPECT_EQ(lens->transform().localPosition(), rt::Vec3(0));
    EXPECT_EQ(lens->transform().localRotation(), rt::Quat(1, 0, 0, 0));
    // The clip had 1.5 s left when play began, so an animator still running would move the camera
    // within this second.
    Run(1);
    EXPECT_EQ(lens->transform().localPosition(), rt::Vec3(0)) << "the switched-off animator leaves it there";
}

TEST_F(ChaseCamera, TrackingCanRunFromTheSpawnAroundTheZeroOrigin) {
    // canTrack is on by default: before play the rig follows around (0, 0, 0).
    Spawn();
    Place({0, 0, 30});
    Run(0.1);
    // The origin is still zero because play has not started, so 30 units give a height of 10;
    // after a start it would be 15. The rig stays at z 0: it rises but does not drive after the
    // vehicle.
    EXPECT_NEAR(RigAt().y, 10, 1e-4);
    EXPECT_NEAR(RigAt().z, 0, 1e-4);
}

TEST_F(ChaseCamera, HardHitsShakeTheViewByTheirStrengthUnlessShakeIsTurnedOff) {
    Spawn();
    Place({0, 5, 20});
    Start();
    Run(1);
    // Taken in the rig's space, so the rig's own movement does not count as shake.
    const rt::Vec3 rest = lens->transform().localPosition();
    // The largest move off the resting place over the shake, and whether it ends there.
    const auto shakeOf = [&](QX_PlayerManager* hit, float impact) {
        QX_PlayerManager::OnHardHit.Raise(hit, impact);
        float largest = 0;
        // Two seconds of frames, by the end of which the shake must be over and the camera exactly
        // back at rest.
        for (int i = 0; i < 120; ++i) {
            engine->Frame(1.0 / 60);
            largest = std::max(largest, glm::length(lens->transform().localPosition() - rest));
        }
        EXPECT_EQ(lens->transform().localPosition(), rest) << "the camera settles back where it was";
        return largest;
    };
    struct Case {
        const char* what;
        bool shakeOn;
        float impact;
        bool otherVehicle;
    };
    // The order matters: the crash into the wall comes first and sets the strongest move, against
    // which the light knock is measured.
    const Case cases[] = {
        {"a wall at speed", true, 30, false},
        {"a light knock", true, 6, false},
        {"shake turned off", false, 30, false},
        {"another vehicle's crash", true, 30, true},
    };
    // A copy of the car with its own manager, so the event differs only in whose hit it reports.
    rt::GameObject* other = engine->Instantiate(*Find("Car"), rt::Vec3(50, 5, 0), rt::Quat{1, 0, 0, 0});
    float strongest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        comfort::SetCameraShake(*engine, c.shakeOn);
        EXPECT_EQ(comfort::CameraShake(*engine), c.shakeOn) << "kept in the store";
        const float moved = shakeOf(c.otherVehicle ? other->GetComponent<QX_PlayerManager>() : car, c.impact);
        if (!c.shakeOn || c.otherVehicle) {
            EXPECT_EQ(moved, 0);
        } else if (c.impact >= rig->shakeFullImpact) {
            EXPECT_GT(moved, rig->shakeAmplitude * 0.3f);
            EXPECT_LE(moved, rig->shakeAmplitude * 1.01f);
            strongest = moved;
        } else {
            EXPECT_GT(moved, 0);
            EXPECT_LT(moved, strongest * 0.3f) << "small knocks stay small";
        }
    }

    comfort::SetCameraShake(*engine, true);
    QX_PlayerManager::OnHardHit.Raise(car, 30);
    engine->Frame(1.0 / 60);
    // Switched off one frame into the shake. The next frame must already show the resting place,
    // without waiting for the shake to fade.
    comfort::SetCameraShake(*engine, false);
    engine->Frame(1.0 / 60);
    EXPECT_EQ(lens->transform().localPosition(), rest) << "turning shake off stops a shake at once";
}

}  // namespace
}  // namespace game::test
