/*
 * Checks keyframe animation from single tracks up to whole crowds of figures. The first tests
 * sample clips directly; the later ones build a figure from JSON, let an Animator play its states
 * in a running engine and read the poses back from the transforms. Time moves in frames of 0.02 s,
 * so an expected value follows from the frame count and the keys of the playing clip. The last
 * part adds the system that poses many figures together: its results must equal those of an
 * Animator working alone, and it may pose distant figures less often.
 */
#include <gtest/gtest.h>

#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/AnimationSystem.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Light.h"
#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

Keyframe Key(float time, float x, float y, float z) { return {time, {x, y, z, 0}, 3}; }

// The path stays empty in the tests that sample a track directly, as no object is looked up there.
AnimationTrack Track(TrackProperty property, std::vector<Keyframe> keys, std::string path = "") {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

TEST(AnimationClips, SamplingInterpolatesBetweenKeysAndHoldsOutside) {
    const AnimationTrack track = Track(TrackProperty::Position, {Key(0, 0, 0, 0), Key(1, 2, 0, 0), Key(2, 2, 4, 0)});
    struct Case {
        float time;
        Vec3 expected;
    };
    // Before the first key and after the last the nearest key's value holds. In between it is
    // linear: at 1.25 a quarter of the way from y = 0 to 4 gives 1.
    for (const Case& c : std::vector<Case>{{-1, {0, 0, 0}}, {0, {0, 0, 0}}, {0.5f, {1, 0, 0}}, {1, {2, 0, 0}},
                                           {1.25f, {2, 1, 0}}, {2, {2, 4, 0}}, {9, {2, 4, 0}}}) {
        const Vec3 v = track.SampleVector(c.time);
        EXPECT_NEAR(glm::distance(v, c.expected), 0, 1e-5) << "at " << c.time;
    }
}

TEST(AnimationClips, ClipTimeWrapsWhenLoopingAndHoldsAtTheEndOtherwise) {
    AnimationClip clip;
    // No length is set, so the last key at 2 s decides it.
    clip.tracks.push_back(Track(TrackProperty::Position, {Key(0, 0, 0, 0), Key(2, 0, 0, 0)}));
    struct Case {
        bool loop;
        float elapsed, expected;
    };
    // Looping takes the remainder: 2.5 in a 2 s clip is 0.5, and 4 lands on the start again, not
    // on the end. Without looping 2.5 is held at 2.
    for (const Case& c : std::vector<Case>{{true, 0.5f, 0.5f}, {true, 2.5f, 0.5f}, {true, 4, 0}, {false, 2.5f, 2},
                                           {false, 1, 1}}) {
        clip.loop = c.loop;
        EXPECT_NEAR(clip.ClipTime(c.elapsed), c.expected, 1e-5) << c.loop << " " << c.elapsed;
    }
    clip.length = 1;  // an explicit length wins over the keys
    clip.loop = true;
    EXPECT_NEAR(clip.ClipTime(1.25f), 0.25f, 1e-5);
}

TEST(AnimationClips, RotationsTurnTheShortWayRound) {
    // 0 to 350 degrees of yaw is a turn of 10 degrees the other way, not 350.
    const AnimationTrack track = Track(TrackProperty::Rotation, {Key(0, 0, 0, 0), Key(1, 0, 350, 0)});
    const Vec3 forward = track.SampleRotation(0.5f) * math::Forward;
    // Compares the directions the rotations produce, not the quaternions, because a quaternion and
    // its negative stand for the same turn.
    EXPECT_NEAR(math::Angle(forward, math::Euler(0, -5, 0) * math::Forward), 0, 0.05);
    // Between keys a right angle apart, a sample stays within a degree of an even
    // turn, at either end of the turn and across the middle.
    const AnimationTrack quarter = Track(TrackProperty::Rotation, {Key(0, 0, 0, 0), Key(1, 0, 90, 0)});
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        const Vec3 f = quarter.SampleRotation(t) * math::Forward;
        EXPECT_NEAR(math::Angle(f, math::Euler(0, 90 * t, 0) * math::Forward), 0, 1.0) << "at " << t;
    }
}

// A figure with a body and an arm; the base layer walks or attacks, a second
// layer waves the arm.
const char* kFigure = R"({
  "components": [{"type": "Animator", "layers": [
    {"name": "Base", "defaultState": "Walk", "states": [
      {"name": "Walk", "clip": {"loop": true, "tracks": [
        {"path": "Body", "property": "Position", "keys": [[0, 0, 1, 0], [0.5, 0, 2, 0], [1, 0, 1, 0]]}]}},
      {"name": "Attack", "clip": {"loop": false, "tracks": [
        {"path": "Body", "property": "Position", "keys": [[0, 0, 0, 0], [0.4, 0, 0, 4]]}],
        "events": [{"time": 0.19, "method": "Strike"}]}},
      {"name": "Hit", "next": "Walk", "clip": {"loop": false, "tracks": [
        {"path": "Body", "property": "Scale", "keys": [[0, 1, 1, 1], [0.2, 2, 2, 2]]}]}}]},
    {"name": "Arms", "defaultState": "Rest", "states": [
      {"name": "Rest", "clip": {"tracks": [{"path": "Body/Arm", "property": "Rotation", "keys": [[0, 0, 0, 0]]}]}},
      {"name": "Walk", "clip": {"tracks": [{"path": "Body/Arm", "property": "Rotation", "keys": [[0, 0, 0, 45]]}]}},
      {"name": "Wave", "clip": {"tracks": [{"path": "Body/Arm", "property": "Rotation", "keys": [[0, 0, 0, 90]]}]}}]}
  ]}],
  "children": [{"name": "Body", "children": [{"name": "Arm"}]}]
})";

// Counts the animation events that reach its object.
class Striker : public Behaviour {
    RT_TYPE(Striker, Behaviour)
public:
    int strikes = 0;
    void Strike() { ++strikes; }
};
// The clip's event names its method as text, and this registration is what lets that text reach
// the function. The two spellings must match.
RT_REFLECT(Striker) { t.Method("Strike", &Striker::Strike); }

// One figure with its animator and two moving parts, ready in each test. The parts are looked up
// by path and used without a null check, so the names here must match the JSON above.
class Animators : public RenderFixture {
protected:
    Animators() {
        Striker::StaticType();
        engine.templates().Add("Figure", Json::parse(kFigure), "Figure.json");
        figure = engine.Instantiate(engine.templates().Get("Figure"));
        animator = figure->GetComponent<Animator>();
        body = &figure->transform().Find("Body")->gameObject();
        arm = &figure->transform().Find("Body/Arm")->gameObject();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02);
    }
    GameObject* figure = nullptr;
    Animator* animator = nullptr;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
};

// Angle between the arm's own up and straight up, without a sign: 0 in Rest, 45 in the arm layer's
// Walk, 90 in Wave.
float ArmRoll(GameObject* arm) { return math::Angle(arm->transform().localRotation() * math::Up, math::Up); }

TEST_F(Animators, EachLayerStartsAtItsDefaultStateAndPosesFollowTheClock) {
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->CurrentState(0), "Walk");
    EXPECT_EQ(animator->CurrentState(1), "Rest");
    // Frames of 0.02 s: height of the body along the walk cycle.
    struct Case {
        int frames;
        float height;
    };
    int done = 0;
    // The height climbs from 1 to 2 in half a second and returns in the next. After 20 frames (0.4
    // s) it is 1.8, after 50 the loop is back at 1, and 60 frames (1.2 s) show the second round at
    // 1.4. Frame counts are totals from the start, so each case runs only the difference.
    for (const Case& c : std::vector<Case>{{5, 1.2f}, {20, 1.8f}, {25, 2.0f}, {50, 1.0f}, {60, 1.4f}}) {
        Frames(c.frames - done);
        done = c.frames;
        EXPECT_NEAR(body->transform().localPosition().y, c.height, 1e-4) << "after " << c.frames << " frames";
    }
}

// Poses reach parts through plain pointers; a part destroyed while its track plays
// is left alone (the sanitizer build would catch a write to it) and the rest moves on.
TEST_F(Animators, APartDestroyedWhilePlayingIsSkippedAndTheRestStillMoves) {
    Frames(5);
    // Gone before the next frame, while the Rest clip still has a track for it.
    engine.DestroyImmediate(arm);
    Frames(15);
    EXPECT_NEAR(body->transform().localPosition().y, 1.8f, 1e-4);
    // Wave moves nothing but the missing arm. The state must still change, since playing does not
    // depend on finding the part.
    animator->Play("Wave");
    Frames(2);
    EXPECT_EQ(animator->CurrentState(1), "Wave");
    EXPECT_EQ(figure->transform().Find("Body/Arm"), nullptr);
}

TEST_F(Animators, PlaySwitchesTheFirstLayerThatHasTheStateAtOnce) {
    Frames(10);
    animator->Play("Attack");
    EXPECT_EQ(animator->CurrentState(0), "Attack");
    EXPECT_EQ(animator->StateTime(0), 0);
    // No frame has run since Play. The walk had the body at 1.4, so a zero here can only come from
    // Attack's first key.
    EXPECT_NEAR(glm::length(body->transform().localPosition()), 0, 1e-5) << "the first pose applies at once";
    // 0.2 s is half of the 0.4 s clip, hence half of its 4 units.
    Frames(10);
    EXPECT_NEAR(body->transform().localPosition().z, 2, 1e-4);
    Frames(30);
    EXPECT_NEAR(body->transform().localPosition().z, 4, 1e-4) << "a clip that does not loop holds its last pose";

    // "Walk" exists on both layers: only the base layer switches.
    animator->Play("Walk");
    EXPECT_EQ(animator->CurrentState(0), "Walk");
    EXPECT_EQ(animator->CurrentState(1), "Rest");
    // "Wave" exists on the second layer only.
    animator->Play("Wave");
    EXPECT_EQ(animator->CurrentState(0), "Walk");
    EXPECT_EQ(animator->CurrentState(1), "Wave");
    EXPECT_NEAR(ArmRoll(arm), 90, 0.01);
}

TEST_F(Animators, AnUnknownStateIsLoggedAndChangesNothing) {
    Frames(5);
    // Has to exist before Play, as it is there to catch the message that call writes.
    LogCapture log;
    animator->Play("Dance");
    EXPECT_TRUE(log.Contains("has no state named Dance"));
    EXPECT_EQ(animator->CurrentState(0), "Walk");
    // Five frames of 0.02 s: the running state was not restarted by the failed call.
    EXPECT_NEAR(animator->StateTime(0), 0.1f, 1e-5);
}

TEST_F(Animators, ASwitchedOffAnimatorLeavesThePoseAlone) {
    Frames(10);
    const Vec3 before = body->transform().localPosition();
    animator->SetEnabled(false);
    body->transform().SetLocalPosition({5, 5, 5});  // as a camera rig does after its intro
    Frames(10);
    EXPECT_EQ(body->transform().localPosition(), Vec3(5, 5, 5));
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_NE(body->transform().localPosition(), before);
    // Eleven frames with the animator on, 10 before and 1 after, make 0.22 s; the ten in between
    // do not count.
    EXPECT_NEAR(animator->StateTime(0), 0.22f, 1e-5) << "time does not pass while switched off";
}

TEST_F(Animators, ReplayStartsTheCurrentStatesAgain) {
    animator->Play("Attack");
    Frames(15);
    // After 15 frames the body is at z = 3. Replay rewinds the clock and applies the first pose
    // itself, so the checks need no further frame.
    animator->Replay();
    EXPECT_EQ(animator->CurrentState(0), "Attack");
    EXPECT_EQ(animator->StateTime(0), 0);
    EXPECT_NEAR(body->transform().localPosition().z, 0, 1e-5);
}

TEST_F(Animators, AClipThatEndsMovesOnToItsNextState) {
    animator->Play("Hit");
    Frames(5);
    EXPECT_EQ(animator->CurrentState(0), "Hit");
    EXPECT_NEAR(body->transform().localScale().x, 1.5f, 1e-4);
    // Eleven frames make 0.22 s, just past the 0.2 s clip, and its "next" entry names Walk. At 0.1
    // s the scale was halfway from 1 to 2.
    Frames(6);
    EXPECT_EQ(animator->CurrentState(0), "Walk");
}

TEST_F(Animators, EventsReachTheObjectOnceWhenPlaybackPassesThem) {
    // Added after the figure was built, so the event must find its receiver on the object as it is
    // when playback gets there.
    auto* striker = figure->AddComponent<Striker>();
    animator->Play("Attack");
    // Nine frames reach 0.18 s, just short of the event; the tenth reaches 0.20 and passes it. The
    // clip does not loop, so the 30 frames after that must not fire it again.
    Frames(9);
    EXPECT_EQ(striker->strikes, 0);
    Frames(1);
    EXPECT_EQ(striker->strikes, 1) << "at 0.19 s";
    Frames(30);
    EXPECT_EQ(striker->strikes, 1);
}

TEST_F(Animators, CopiesShareTheClipDataButMoveTheirOwnParts) {
    GameObject* second = engine.Instantiate(engine.templates().Get("Figure"));
    // Compares addresses: both figures use one and the same clip data, so that data must not hold
    // the playing state of a single figure.
    EXPECT_EQ(second->GetComponent<Animator>()->layers.data, animator->layers.data);
    animator->Play("Attack");
    Frames(20);
    EXPECT_NEAR(body->transform().localPosition().z, 4, 1e-4);
    // The second figure still walks, which moves only its height, so z stays 0 while the first one
    // attacks.
    EXPECT_NEAR(second->transform().Find("Body")->localPosition().z, 0, 1e-5);
    EXPECT_EQ(engine.templates().Get("Figure").transform().Find("Body")->localPosition(), Vec3(0))
        << "the template itself never moves";
}

TEST_F(Animators, SampleZombieTemplatePlaysEveryRelayState) {
    GameObject* zombie = engine.Instantiate(engine.templates().Get("SampleZombie"));
    auto* a = zombie->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    LogCapture log;
    // Each state gets 10 frames. Dying comes last, so its pose is the one left for the frames and
    // the height check below.
    for (const char* state : {"Walking", "Attacking", "Hit", "Standing Up", "Dying"}) {
        a->Play(state);
        EXPECT_EQ(a->CurrentState(), state);
        Frames(10);
    }
    Frames(60);
    EXPECT_EQ(log.Errors(), 0u);
    EXPECT_FALSE(log.Contains("Animator on")) << "every track finds its part";
    EXPECT_LT(zombie->transform().Find("Hips")->position().y, 0.5f) << "a dying zombie ends up on the ground";
}

TEST_F(Animators, SampleCameraRigFliesInAndMovesCloserForTheCountdown) {
    GameObject* rig = engine.Instantiate(engine.templates().Get("SampleCameraRig"));
    Transform* camera = rig->transform().Find("Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(rig->GetComponent<Animator>()->CurrentState(), "Intro");
    // Lets the intro set its first pose before the starting distance is taken.
    Frames(1);
    // The length of the local position is the camera's distance from the rig's origin, whatever
    // direction it flies in from.
    const float start = glm::length(camera->localPosition());
    Frames(250);
    const float afterIntro = glm::length(camera->localPosition());
    EXPECT_LT(afterIntro, start);
    rig->GetComponent<Animator>()->Play("CountDown");
    Frames(200);
    EXPECT_LT(glm::length(camera->localPosition()), afterIntro);
    EXPECT_EQ(camera->gameObject().tag, "MainCamera");
    EXPECT_NE(camera->gameObject().GetComponent<Camera>(), nullptr);
}

// Clips also drive number and colour fields of components: a flash that fades.
TEST_F(Animators, FieldTracksDriveComponentFieldsThroughReflection) {
    engine.templates().Add("Flash", Json::parse(R"({
      "components": [{"type": "Animator", "layers": [{"states": [{"name": "Flash", "clip": {"loop": false, "tracks": [
        {"path": "Lamp", "component": "Light", "field": "intensity", "keys": [[0, 4], [0.5, 0]]},
        {"path": "Lamp", "component": "Light", "field": "color", "keys": [[0, 1, 1, 1], [0.5, 1, 0, 0]]},
        {"path": "Lamp", "component": "Light", "field": "range", "keys": [[0, 2], [0.5, 12]]},
        {"path": "Lamp", "component": "Light", "field": "enabled", "keys": [[0, 0]]},
        {"path": "Lamp", "component": "Camera", "field": "fieldOfView", "keys": [[0, 5]]}]}}]}]}],
      "children": [{"name": "Lamp", "components": [{"type": "Light", "color": [1, 1, 1, 0.5]}]}]
    })"),
                            "Flash.json");
    // Opened before the figure is made, so messages written during creation are counted as well.
    LogCapture log;
    GameObject* flash = engine.Instantiate(engine.templates().Get("Flash"));
    auto* light = flash->transform().Find("Lamp")->gameObject().GetComponent<Light>();
    // The keys span 0.5 s, so values change by twice their difference per second: intensity falls
    // by 8 per second to 1.92, range grows by 20 to 7.2.
    Frames(13);  // 0.26 s
    EXPECT_NEAR(light->intensity, 4 - 8 * 0.26f, 1e-3);
    EXPECT_NEAR(light->color.g, 1 - 2 * 0.26f, 1e-3);
    EXPECT_EQ(light->color.a, 0.5f) << "three values keep the colour's alpha";
    EXPECT_NEAR(light->range, 2 + 20 * 0.26f, 1e-3);
    EXPECT_TRUE(light->enabled()) << "switches are not animated";
    // Once over 13 frames, not once per frame. A track that cannot be used is reported and dropped
    // while the others go on playing.
    EXPECT_EQ(log.Count("with a number field enabled"), 1u);
    EXPECT_EQ(log.Count("has no Camera with a number field fieldOfView"), 1u);
}

// Poses handed to the engine's animation system, applied after every LateUpdate.
struct BatchedPoses {
    Vec3 bodyPosition, bodyScale;
    Quat armRotation;
    // Member by member and without tolerance: runs have to agree in the exact values, not just
    // closely.
    bool operator==(const BatchedPoses&) const = default;
};

// A hundred and sixty figures walking (enough to be spread over the workers),
// some switched to an attack, some hit (which moves on to the walk by itself),
// with a flash of a light's field on each: the pose of every part after each
// frame. `workers` 0: an engine without the animation system.
std::vector<std::vector<BatchedPoses>> PlayFigures(int workers) {
    RegisterCoreTypes();
    RegisterRenderTypes();
    Striker::StaticType();
    Engine engine{AssetsConfig()};
    engine.AddSystem(std::make_unique<RenderSystem>(engine));
    if (workers > 0) engine.AddSystem(std::make_unique<AnimationSystem>(engine));
    // The worker count belongs to the process, not to this engine, which is why it is set again
    // before returning. A count of 0 means no animation system here, so at least one worker is
    // passed.
    jobs::SetWorkers(std::max(workers, 1));
    engine.templates().Add("Figure", Json::parse(kFigure), "Figure.json");
    std::vector<GameObject*> figures;
    for (int i = 0; i < 160; ++i) {
        figures.push_back(engine.Instantiate(engine.templates().Get("Figure")));
        figures.back()->transform().SetPosition({float(i) * 3, 0, 0});
        // Seven speeds from 1.0 to 1.6 keep the figures at different points of their clips, so a
        // pose written to the wrong figure would show up.
        figures.back()->GetComponent<Animator>()->speed = 1 + float(i % 7) * 0.1f;
    }
    std::vector<std::vector<BatchedPoses>> frames;
    for (int f = 0; f < 60; ++f) {
        for (size_t i = 0; i < figures.size(); ++i) {
            // Given before the frame runs, so the change is already part of that frame's poses. A
            // figure whose index divides by 15 is sent from its attack into a hit.
            if (f == 10 && i % 3 == 0) figures[i]->GetComponent<Animator>()->Play("Attack");
            if (f == 20 && i % 5 == 0) figures[i]->GetComponent<Animator>()->Play("Hit");
        }
        engine.Frame(0.02);
        // The reference is filled and finished with inside this round; the next emplace_back may
        // move the outer vector's elements.
        std::vector<BatchedPoses>& poses = frames.emplace_back();
        for (GameObject* o : figures) {
            const Transform& body = *o->transform().Find("Body");
            poses.push_back({body.localPosition(), body.localScale(), o->transform().Find("Body/Arm")->localRotation()});
        }
    }
    jobs::SetWorkers(jobs::kMaxWorkers);
    return frames;
}

TEST(AnimationBatch, PosesAreTheSameWithTheWorkersOnOrOffAndAsAppliedAtOnce) {
    // The engine without the system is the reference: the batched runs are measured against what
    // the animators do alone.
    const auto atOnce = PlayFigures(0);
    EXPECT_EQ(PlayFigures(1), atOnce) << "one worker";
    EXPECT_EQ(PlayFigures(jobs::kMaxWorkers), atOnce) << "every worker";
    // Equal results would prove little if no figure moved, so the first and last frames must
    // differ.
    EXPECT_NE(atOnce.front(), atOnce.back()) << "the figures move";
}

// With a camera: near figures are posed every frame, far ones every second or
// third frame, and a figure whose state changes is posed on that frame.
TEST_F(Animators, DistantFiguresArePosedEveryFewFramesAndAtOnceWhenTheirStateChanges) {
    // Kept so the level of detail can be switched off at the end.
    AnimationSystem* batch = engine.AddSystem(std::make_unique<AnimationSystem>(engine));
    // The camera stands 10 m behind the origin, so each figure is about 10 m farther from it than
    // its distance below says.
    AddCamera({0, 2, -10}, {0, 0, 0});
    struct Case {
        float distance;
        int posesIn12Frames;
    };
    // Twelve divides by 1, 2 and 3, so the counts come out the same whichever frame a figure's
    // turn falls on.
    std::vector<Case> cases{{10, 12}, {50, 6}, {100, 4}};
    std::vector<GameObject*> figures;
    for (const Case& c : cases) {
        figures.push_back(engine.Instantiate(engine.templates().Get("Figure")));
        figures.back()->transform().SetPosition({0, 0, c.distance});
    }
    Frames(1);  // every figure's first pose
    std::vector<int> poses(cases.size(), 0);
    std::vector<Vec3> last;
    for (GameObject* o : figures) last.push_back(o->transform().Find("Body")->localPosition());
    for (int f = 0; f < 12; ++f) {
        Frames(1);
        for (size_t i = 0; i < figures.size(); ++i) {
            const Vec3 now = figures[i]->transform().Find("Body")->localPosition();
            // A changed position counts as one pose. This works because the walk raises the body
            // steadily for its first half second, and these 13 frames end at 0.26 s, so two
            // different poses cannot look alike.
            poses[i] += now != last[i];
            last[i] = now;
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(poses[i], cases[i].posesIn12Frames) << cases[i].distance << " m";

    // A hit (which drives only the scale) that ends moves the far figure on to its
    // walk: the walk's pose comes on that very frame.
    Animator* far = figures.back()->GetComponent<Animator>();
    Transform& farBody = *figures.back()->transform().Find("Body");
    far->Play("Hit");
    Vec3 held = farBody.localPosition();
    // Keeps the position from before each frame, so after the loop held is the one just before the
    // state changed. The cap of 100 ends the loop if the hit never finishes; it should take about
    // 0.2 s.
    for (int f = 0; f < 100 && far->CurrentState() == "Hit"; ++f) {
        held = farBody.localPosition();
        Frames(1);
    }
    ASSERT_EQ(far->CurrentState(), "Walk");
    // Hit leaves the position alone, so a difference means the walk's pose was applied in the
    // frame of the change and did not wait for the figure's next turn.
    EXPECT_NE(farBody.localPosition(), held);

    batch->lod = false;
    const Vec3 before = figures.back()->transform().Find("Body")->localPosition();
    Frames(1);
    EXPECT_NE(figures.back()->transform().Find("Body")->localPosition(), before) << "every frame without the level of detail";
}

TEST(AnimatorContent, BadKeysAreReportedWithTheFileAndPath) {
    RegisterCoreTypes();
    RegisterRenderTypes();
    Engine engine;
    const Json broken = Json::parse(R"({"components": [{"type": "Animator", "layers": [{"states": [
        {"name": "A", "clip": {"tracks": [{"property": "Position", "keys": [[-1, 0, 0, 0]]}]}}]}]}]})");
    try {
        // The error is due as soon as the template is added, before any figure is made from it. It
        // has to name both the file and the place inside it.
        engine.templates().Add("Broken", broken, "Broken.json");
        FAIL() << "a negative key time is bad content";
    } catch (const ContentError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Broken.json"), std::string::npos) << message;
        EXPECT_NE(message.find("keys"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace rt::test
