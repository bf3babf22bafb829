// The vehicle controller on a flat ground with the test car template: speed,
// top speed, steering, brakes and reverse, who obeys the player, headlights,
// customisation, and positional sounds that remove themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/input/InputSystem.h"

namespace rt {

// Stands in for a renderer: a component with a colour field to paint.
class PaintProbe : public Behaviour {
    RT_TYPE(PaintProbe, Behaviour)
public:
    // White to start with, so a blue of 0.6 read back in the paint test can only have been written
    // by the car's customisation code.
    Color color{1, 1, 1, 1};
};
RT_REFLECT(PaintProbe) { t.Field("color", &PaintProbe::color); }

// Notes the name its object has when it wakes and when it is enabled.
class NameProbe : public Behaviour {
    RT_TYPE(NameProbe, Behaviour)
public:
    // Kept apart because OnEnable comes after Awake: a name set between the two would show
    // correctly in the second and wrongly in the first.
    std::string atAwake, atEnable;

protected:
    void Awake() override { atAwake = gameObject().name; }
    void OnEnable() override { atEnable = gameObject().name; }
};
RT_REFLECT(NameProbe) {}

namespace {

struct Driving : ::testing::Test {
    // The types are registered before the engine exists. The two probes are touched here as well,
    // since one test names NameProbe only as a string in template JSON.
    Driving() {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterAudioTypes();
        RegisterVehicleTypes();
        RegisterRenderTypes();
        (void)PaintProbe::StaticType();
        (void)NameProbe::StaticType();
        // The test's own name is part of the path, so two tests of this fixture do not read each
        // other's stored values. A parameterised test has a slash in its name, which makes this a
        // nested path.
        dataDir = std::filesystem::temp_directory_path() /
                  ("deadaxle-vehicle-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before its destructor may have left stored values behind, such as a
        // paint colour, and these would change the next result.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        EngineConfig cfg;
        cfg.application.dataPath = dataDir;
        cfg.assetsDir = DEADAXLE_ASSETS_DIR;
        // The same 0.02 s that the tests pass to each Frame call.
        cfg.fixedFrameTime = 0.02;
        engine.emplace(cfg);
        engine->AddSystem(std::make_unique<PhysicsSystem>(*engine));
        engine->AddSystem(InputSystem::FromAssets(*engine));
        GameObject* ground = engine->CreateObject("Ground");
        ground->layer = engine->project().NameToLayer("Ground");
        // The box is 1 thick, so a centre at -0.5 puts its upper face at y = 0, and cars spawned
        // at y = 0.3 drop onto it. It reaches 2000 from the origin on each side.
        ground->transform().SetPosition({0, -0.5f, 0});
        // Wide enough for half a minute at top speed (and a test that wheels find wide floors).
        ground->AddComponent<BoxCollider>()->size = {4000, 1, 4000};
    }
    ~Driving() override {
        engine.reset();  // its store with it
        std::filesystem::remove_all(dataDir);
    }

    // This is the template itself, not a copy, so tests should only read it or hand it to Spawn.
    VehicleController& Template() {
        return *engine->templates().Get("Vehicle_Test").GetComponent<VehicleController>();
    }
    // One flag fills all three of Spawn's switches: registered as the player's vehicle,
    // controllable, and engine running. Tests that need a mixture call Spawn directly.
    VehicleController* Car(bool player = true, Vec3 at = {0, 0.3f, 0}) {
        return VehicleController::Spawn(Template(), at, Quat(1, 0, 0, 0), player, player, player);
    }
    void Seconds(float s) {
        // Half a frame is added before truncating, so that a quotient just below a whole number
        // does not lose a frame: 0.3 s could divide to 14.999 and must still give 15 frames.
        for (int i = 0; i < int(s / 0.02f + 0.5f); ++i) engine->Frame(0.02);
    }

    std::filesystem::path dataDir;
    // Optional so that the constructor can fill in the configuration first, and so that the
    // destructor can end the engine before deleting its directory. A plain member would outlive
    // the destructor's body.
    std::optional<Engine> engine;
};

TEST_F(Driving, FromStandstillTheDefaultCarReaches50WithinAFewSecondsAndKeepsToItsTopSpeed) {
    VehicleController* car = Car();
    Seconds(1);  // settles on its springs
    EXPECT_NEAR(car->speed(), 0, 0.5f);
    Input::SetAxis(*engine, "Vertical", 1);
    // Negative means not reached yet. It ends the loop below as soon as a time is stored, and it
    // makes the assertion fail if none ever is.
    float reached = -1;
    // Gives up after 400 frames, which is 8 s, so a car that cannot accelerate fails the test
    // instead of hanging it.
    for (int i = 0; i < 400 && reached < 0; ++i) {
        engine->Frame(0.02);
        // Frame i has already run at this point, so i + 1 frames have passed: i = 149 gives 3.0 s.
        if (car->speed() >= 50) reached = float(i + 1) * 0.02f;
    }
    ASSERT_GT(reached, 0) << "never reached 50 km/h; at " << car->speed();
    EXPECT_LT(reached, 4.0f);
    float fastest = 0;
    // 1500 frames of 0.02 s are 30 s. The maximum is kept because a short overshoot would not show
    // in the final speed.
    for (int i = 0; i < 30 * 50; ++i) {
        engine->Frame(0.02);
        fastest = std::max(fastest, car->speed());
    }
    EXPECT_LE(fastest, car->topSpeed + 1);
    // Without this lower bound, a car too weak to come near its top speed would pass the upper
    // one.
    EXPECT_GT(car->speed(), car->topSpeed * 0.9f);
    // Straight ahead all the way.
    EXPECT_NEAR(car->transform().position().x, 0, 1.0f);
    EXPECT_GT(car->transform().position().z, 800);
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.99 allows
    // a tilt of about 8 degrees.
    EXPECT_GT(glm::dot(car->transform().up(), math::Up), 0.99f);
}

struct Turn {
    float steer;
    float side;  // which way x goes
};
class Steering : public Driving, public ::testing::WithParamInterface<Turn> {};

TEST_P(Steering, SteeringTurnsTheCarTowardsItsSide) {
    const Turn c = GetParam();
    VehicleController* car = Car();
    Seconds(0.5f);
    Input::SetAxis(*engine, "Vertical", 0.6f);
    Input::SetAxis(*engine, "Horizontal", c.steer);
    Seconds(2);
    const Vec3 f = car->transform().forward();
    // Multiplying by the side lets one check serve both directions: a left turn with f.x = -0.5
    // and side -1 gives 0.5. The limit of 0.3 asks for a heading change of roughly 17 degrees.
    EXPECT_GT(f.x * c.side, 0.3f) << "forward " << f.x << "," << f.z;
    EXPECT_GT(f.z, 0);  // less than a quarter turn in two seconds
    EXPECT_GT(car->transform().position().x * c.side, 1.0f);
    EXPECT_GT(glm::dot(car->transform().up(), math::Up), 0.95f);  // no roll-over
}

INSTANTIATE_TEST_SUITE_P(Sides, Steering, ::testing::Values(Turn{1, 1}, Turn{-1, -1}));

TEST_F(Driving, TheSteeringAngleNarrowsWithSpeed) {
    VehicleController* car = Car();
    Seconds(0.5f);
    Input::SetAxis(*engine, "Horizontal", 1);
    Seconds(0.5f);
    WheelCollider* front = nullptr;
    for (WheelCollider* w : car->wheels())
        if (w->steering) front = w;
    ASSERT_NE(front, nullptr);
    // At a standstill the full steering angle is available, and half a second of held input is
    // enough to reach it.
    EXPECT_NEAR(front->steerAngle(), car->steerAngle, 0.5f);
    // The wheels are straightened before accelerating, so the car gains speed in a line and the
    // narrowed angle is measured from a fresh steering input.
    Input::SetAxis(*engine, "Horizontal", 0);
    Input::SetAxis(*engine, "Vertical", 1);
    while (car->speed() < 100) engine->Frame(0.02);
    Input::SetAxis(*engine, "Horizontal", 1);
    Seconds(0.3f);
    // The limit falls in a straight line from the standstill angle to the high-speed one. With
    // angles of 30 and 10, for instance, half of top speed would give 20.
    const float expected = math::Lerp(car->steerAngle, car->highSpeedSteerAngle, car->speed() / car->topSpeed);
    EXPECT_NEAR(front->steerAngle(), expected, 1.5f);
    // Does not depend on the formula above: if the template's two angles were nearly equal, that
    // check would pass although nothing narrowed.
    EXPECT_LT(front->steerAngle(), car->steerAngle * 0.6f);
}

TEST_F(Driving, PullingBackBrakesFirstThenReversesUpToTheReverseSpeed) {
    VehicleController* car = Car();
    Seconds(0.5f);
    Input::SetAxis(*engine, "Vertical", 1);
    while (car->speed() < 60) engine->Frame(0.02);
    Input::SetAxis(*engine, "Vertical", -1);
    float stopTime = 0;
    // The 10 s limit ends the loop if the brakes do nothing, and the check after it then fails.
    while (car->speed() > 1 && stopTime < 10) {
        engine->Frame(0.02);
        stopTime += 0.02f;
    }
    // About 16.7 m/s at 11 m/s² of braking.
    EXPECT_LT(stopTime, 2.5f);
    // The axis is still held at -1. The same input that braked now has to drive the car backwards,
    // without being released in between.
    Seconds(8);
    // Speed is signed and negative in reverse. A reverse speed of 30, for example, would have to
    // end between -31 and -27.
    EXPECT_LT(car->speed(), -car->reverseSpeed * 0.9f);
    EXPECT_GT(car->speed(), -car->reverseSpeed - 1);
}

TEST_F(Driving, TheHandbrakeSlowsTheCar) {
    VehicleController* car = Car();
    Seconds(0.5f);
    Input::SetAxis(*engine, "Vertical", 1);
    while (car->speed() < 50) engine->Frame(0.02);
    // The throttle is released to 0 rather than pulled back, so neither the engine nor the
    // ordinary brake input takes part in the result.
    Input::SetAxis(*engine, "Vertical", 0);
    Input::SetButton(*engine, "Handbrake", true);
    Seconds(1.5f);
    // Falling from 50 to 30 km/h in 1.5 s needs about 3.7 m/s² of slowing on average.
    EXPECT_LT(car->speed(), 30);
}

TEST_F(Driving, OnlyTheRegisteredControllableVehicleObeysThePlayer) {
    VehicleController* player = Car(true, {0, 0.3f, 0});
    // Controllable and with its engine running, just like the first car. Registration is the only
    // flag that differs, so it alone explains why this one stays still.
    VehicleController* other = VehicleController::Spawn(Template(), {10, 0.3f, 0}, Quat(1, 0, 0, 0), false, true, true);
    Seconds(0.5f);
    Input::SetAxis(*engine, "Vertical", 1);
    Seconds(2);
    EXPECT_GT(player->speed(), 20);
    EXPECT_NEAR(other->speed(), 0, 0.5f);

    // Clears the registration and also takes control away from the car that held it. The throttle
    // axis stays at 1 from here to the end, so a car standing still is ignoring input, not lacking
    // it.
    VehicleController::DeregisterPlayerVehicle();
    EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);
    EXPECT_FALSE(player->canControl());
    Seconds(4);
    EXPECT_NEAR(player->speed(), 0, 0.5f);  // stands on its brakes
    const Vec3 parked = player->transform().position();
    Seconds(2);
    EXPECT_LT(glm::length(player->transform().position() - parked), 0.05f);

    // Registered but not controllable: still deaf to the player.
    VehicleController::RegisterPlayerVehicle(*other, false, true);
    Seconds(2);
    EXPECT_NEAR(other->speed(), 0, 0.5f);
    // The held throttle acts as soon as control is granted; the axis does not have to be set
    // again.
    VehicleController::RegisterPlayerVehicle(*other, true, true);
    Seconds(2);
    EXPECT_GT(other->speed(), 20);
}

TEST_F(Driving, SpawnedCopiesCarryTheTemplatesNameAndTheRegisterFlags) {
    VehicleController* garage = VehicleController::Spawn(Template(), {0, 0.3f, 0}, Quat(1, 0, 0, 0), true, false, false);
    // The copy keeps the name exactly, with no suffix, because stored keys such as
    // Vehicle_Test_PaintColor are built from it.
    EXPECT_EQ(garage->gameObject().name, "Vehicle_Test");
    EXPECT_EQ(VehicleController::activePlayerVehicle(), garage);
    EXPECT_FALSE(garage->canControl());
    EXPECT_FALSE(garage->engineRunning());
    EXPECT_EQ(garage->chassisObject().name, "Body");
    VehicleController* second = Car(false, {8, 0.3f, 0});
    // Spawning without the register flag leaves the current player vehicle in place.
    EXPECT_EQ(VehicleController::activePlayerVehicle(), garage);
    VehicleController::SetActivePlayerVehicle(second);
    EXPECT_EQ(VehicleController::activePlayerVehicle(), second);
    // After the active vehicle is destroyed and a few frames have run, the lookup has to give null
    // and not a pointer to the dead object.
    engine->Destroy(&second->gameObject());
    Seconds(0.1f);
    EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);
}

TEST_F(Driving, ASpawnedCopyWakesUnderTheTemplatesName) {
    // Components read stored keys made from the vehicle's name as soon as they wake.
    Json car = ReadJsonFile(std::filesystem::path(DEADAXLE_ASSETS_DIR) / "templates/Vehicle_Test.json");
    // Only the JSON in memory is changed, and it is added under a new name, so the ordinary test
    // car is unaffected.
    car["name"] = "Vehicle_Probe";
    car["components"].push_back({{"type", "NameProbe"}});
    engine->templates().Add("Vehicle_Probe", car, "test");
    auto& original = *engine->templates().Get("Vehicle_Probe").GetComponent<VehicleController>();
    VehicleController* copy = VehicleController::Spawn(original, {0, 0.3f, 0}, Quat(1, 0, 0, 0), false, false, false);
    const NameProbe& probe = *copy->GetComponent<NameProbe>();
    EXPECT_EQ(probe.atAwake, "Vehicle_Probe");
    EXPECT_EQ(probe.atEnable, "Vehicle_Probe");
    EXPECT_TRUE(copy->gameObject().activeSelf());
    EXPECT_TRUE(engine->templates().Get("Vehicle_Probe").activeSelf()) << "the template is left as it was";
}

TEST_F(Driving, LowBeamHeadlightsSwitchTheirObjects) {
    VehicleController* car = Car();
    // An assertion, because the loops below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(car->lowBeamHeadlights.size(), 2u);
    for (auto& light : car->lowBeamHeadlights) EXPECT_FALSE(light->activeSelf());
    car->SetLowBeamHeadlights(true);
    EXPECT_TRUE(car->lowBeamHeadlightsOn);
    for (auto& light : car->lowBeamHeadlights) {
        EXPECT_TRUE(light->activeSelf());
        EXPECT_TRUE(light->transform().IsChildOf(car->chassisObject().transform()));  // the copy's, not the template's
    }
    car->SetLowBeamHeadlights(false);
    for (auto& light : car->lowBeamHeadlights) EXPECT_FALSE(light->activeSelf());
}

TEST_F(Driving, TheStoredPaintColourComesBackOnTheNextCopy) {
    VehicleController* first = Car();
    first->chassisObject().AddComponent<PaintProbe>();
    first->SetPaintColor({0.2f, 0.4f, 0.6f, 1});
    // Each channel is scaled to 255 and written as two hex digits: 0.2 gives 51 or 33, 0.4 gives
    // 102 or 66, 0.6 gives 153 or 99, and alpha 1 gives ff.
    EXPECT_EQ(Prefs::GetString(*engine, "Vehicle_Test_PaintColor"), "#336699ff");
    // The painted car is gone before the next one is spawned, so the colour can only come back
    // through the store.
    engine->Destroy(&first->gameObject());
    Seconds(0.1f);

    VehicleController* second = Car();
    auto* probe = second->chassisObject().AddComponent<PaintProbe>();
    // The probe was added after spawning, so the customisation is loaded again by hand to paint it
    // too.
    second->LoadCustomization();
    EXPECT_NEAR(second->paintColor.g, 0.4f, 0.01f);
    EXPECT_NEAR(probe->color.b, 0.6f, 0.01f);

    // A damaged stored value keeps the template's colour.
    Prefs::SetString(*engine, "Vehicle_Test_PaintColor", "blue-ish");
    VehicleController* third = Car(false, {9, 0.3f, 0});
    third->LoadCustomization();
    EXPECT_EQ(third->paintColor, Template().paintColor);
}

TEST_F(Driving, APositionalSoundRemovesItselfWhenItsClipHasPlayed) {
    engine->AddSystem(std::make_unique<AudioSystem>(*engine, AudioOutput::None));
    AudioClips::Register(*engine, ClipData::FromFloats("test_blip", 8000, 1, std::vector<float>(2000, 0.1f)));  // 0.25 s
    GameObject* zombie = engine->CreateObject("Zombie");
    GameObject* sound = VehicleController::CreateSoundSource(
        *zombie, {.name = "test_blip", .clip = "test_blip", .volume = 0.5f, .minDistance = 10, .maxDistance = 100});
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name, "test_blip");
    EXPECT_EQ(sound->transform().parent(), &zombie->transform());
    auto* source = sound->GetComponent<AudioSource>();
    EXPECT_EQ(source->minDistance, 10);
    EXPECT_EQ(source->maxDistance, 100);
    EXPECT_EQ(source->volume, 0.5f);
    EXPECT_EQ(source->spatialBlend, 1);
    EXPECT_TRUE(source->isPlaying());
    // Turns false once the object is destroyed. The raw pointer would dangle by then, so it must
    // not be used after the waits below.
    const Ref<GameObject> handle(sound);
    // Uses the same clip with looping on, so the clip's length cannot be the reason why one object
    // goes and the other stays.
    GameObject* looped = VehicleController::CreateSoundSource(
        *zombie, {.name = "hum", .clip = "test_blip", .maxDistance = 20, .loop = true});
    Seconds(0.1f);
    EXPECT_TRUE(handle);
    // 0.5 s have now passed in total, twice the length of the clip.
    Seconds(0.4f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(zombie->transform().childCount(), 1);  // the looping one stays
    EXPECT_EQ(zombie->transform().GetChild(0), &looped->transform());
}

TEST_F(Driving, WithoutAnAudioBackendTheSourceIsStillMadeAndRemoved) {
    // This test adds no AudioSystem to the engine, so the end of the 0.25 s clip has to be noticed
    // without one. The checks fall at 0.1 s and 0.4 s, on either side of it.
    AudioClips::Register(*engine, ClipData::FromFloats("test_blip2", 8000, 1, std::vector<float>(2000, 0.1f)));
    GameObject* zombie = engine->CreateObject("Zombie");
    // The definition's defaults: a one-shot that plays at once and goes when done.
    const Ref<GameObject> sound(VehicleController::CreateSoundSource(*zombie, {.name = "groan", .clip = "test_blip2"}));
    ASSERT_TRUE(sound);
    Seconds(0.1f);
    EXPECT_TRUE(sound);
    Seconds(0.3f);
    EXPECT_FALSE(sound);
}

}  // namespace
}  // namespace rt
