// Marks on the arena floor in real physics worlds: tread marks and dust behind a
// driven car's wheels, blood splashes where a blood effect starts, and the arenas'
// own marks layers as their scene files set them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/world/WheelTrail.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/render/BloodSplatter.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

// Each test that uses `tracks`, `blood` or `dust` calls LoadFloor first; the arena test loads real
// scenes and leaves them null.
class GroundMarks : public GameTest {
protected:
    // A wide floor, the blood layer and the tracks layer with its trail and dust, as the arenas have them.
    void LoadFloor() {
        // The ground box is 1 thick and centred at -0.5, so its top lies at height 0. GroundMarks
        // is listed before TyreTracks, and the blood test relies on splashes going to the first
        // layer. Marks live 30 s, longer than any run here, so none fades out before it is
        // counted.
        const rt::Json scene = rt::Json::parse(R"({"objects": [
          {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
           "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
          {"name": "GroundMarks", "components": [{"type": "DecalLayer", "capacity": 64, "lifetime": 30, "fadeTime": 5}]},
          {"name": "TyreTracks",
           "components": [{"type": "DecalLayer", "capacity": 4000, "lifetime": 30, "fadeTime": 5},
                          {"type": "WheelTrail", "layer": "TyreTracks", "dust": "TyreTracks/Dust"}],
           "children": [{"template": "FX_WheelDust", "name": "Dust"}]}
        ]})");
        engine->scenes().LoadSceneFromJson("Floor", scene, "floor.json");
        engine->Frame(0.02);
        tracks = Find("TyreTracks")->GetComponent<rt::DecalLayer>();
        blood = Find("GroundMarks")->GetComponent<rt::DecalLayer>();
        // The same object that the trail names as "TyreTracks/Dust", here an instance of the
        // FX_WheelDust template.
        dust = Find("TyreTracks")->transform().Find("Dust")->gameObject().GetComponent<rt::ParticleSystem>();
    }
    // Lets go of the controls even when an ASSERT ends a test early. A derived destructor runs
    // before the base's, so the engine is still there to take the input.
    ~GroundMarks() override { Drive(0, 0, false); }
    // The test car as the player's vehicle, driven by the player's controls.
    rt::VehicleController* Car() {
        // Spawned 0.3 above the floor, so the car needs a short run to drop onto its wheels.
        auto& tpl = *engine->templates().Get("Vehicle_Test").GetComponent<rt::VehicleController>();
        return rt::VehicleController::Spawn(tpl, {0, 0.3f, 0}, rt::Quat(1, 0, 0, 0), true, true, true);
    }
    // The values are set once and stay until the next call, so a Run after it drives with them
    // throughout.
    void Drive(float throttle, float steer, bool handbrake) {
        rt::Input::SetAxis(*engine, "Vertical", throttle);
        rt::Input::SetAxis(*engine, "Horizontal", steer);
        rt::Input::SetButton(*engine, "Handbrake", handbrake);
    }
    // Fills a fresh list, a snapshot that later frames do not change.
    std::vector<rt::DecalInstance> Marks(const rt::DecalLayer& layer) {
        std::vector<rt::DecalInstance> out;
        layer.Gather(100000, out);
        return out;
    }

    rt::DecalLayer* tracks = nullptr;
    rt::DecalLayer* blood = nullptr;
    rt::ParticleSystem* dust = nullptr;
};

TEST_F(GroundMarks, ADrivenCarLeavesATreadLineUnderEachWheelAndRaisesDust) {
    LoadFloor();
    rt::VehicleController* car = Car();
    // Covers the drop from the spawn height too: landing must leave neither marks nor dust.
    Run(1.5);
    EXPECT_EQ(tracks->count(), 0u) << "a car standing still marks nothing";
    EXPECT_EQ(dust->particleCount(), 0);

    Drive(1, 0, false);
    Run(4);
    const auto marks = Marks(*tracks);
    // An ASSERT because the furthest mark is dereferenced further down, which an empty list would
    // not allow.
    ASSERT_GT(marks.size(), 20u);
    EXPECT_GT(dust->particleCount(), 0) << "a car at speed raises dust";
    EXPECT_TRUE(blood->count() == 0) << "tyres do not bleed";

    // Straight ahead along +Z: marks in one lane per wheel, each along the way of travel.
    std::set<int> lanes;
    const auto& wheels = car->wheels();
    for (const auto& m : marks) {
        EXPECT_NEAR(m.positionYaw.y, tracks->lift, 1e-4f);
        // The remainder folds the yaw to the nearest full turn, so 6.25 becomes about -0.03 and
        // passes just as 0.03 does.
        EXPECT_NEAR(std::remainder(m.positionYaw.w, glm::two_pi<float>()), 0, 0.1f) << "runs along +Z";
        // The shape is stored as a float in the instance data, hence the cast of the enum by way
        // of int.
        EXPECT_FLOAT_EQ(m.sizeShape.z, float(int(rt::DecalShape::Tread)));
        float nearest = 1e9f;
        int lane = -1;
        // Only x is compared, which is enough while the car runs straight along Z: its wheels then
        // differ from the marks they left in z alone.
        for (size_t i = 0; i < wheels.size(); ++i) {
            const float d = std::abs(m.positionYaw.x - wheels[i]->transform().position().x);
            if (d < nearest) nearest = d, lane = int(i);
        }
        EXPECT_LT(nearest, 0.2f) << "under a wheel, at x " << m.positionYaw.x;
        // The lane is keyed by the wheel's x in rounded tenths, so wheels at 0.78 and 0.81 both
        // give 8 while one at -0.78 gives -8. That folds front and rear wheels into one entry for
        // each side.
        lanes.insert(int(std::lround(wheels[size_t(lane)]->transform().position().x * 10)));
    }
    EXPECT_EQ(lanes.size(), 2u) << "front and rear wheels share the left and the right lane";
    const float furthest = std::max_element(marks.begin(), marks.end(), [](auto& a, auto& b) {
                               return a.positionYaw.z < b.positionYaw.z;
                           })->positionYaw.z;
    // Measured from the car's root, so the allowance of 2 leaves room for the front wheels ahead
    // of it.
    EXPECT_LT(furthest, car->transform().position().z + 2) << "behind the wheels, not ahead of them";
}

TEST_F(GroundMarks, ASlidingTyreLeavesADarkerStreakThanARollingOne) {
    LoadFloor();
    Car();
    auto* trail = Find("TyreTracks")->GetComponent<WheelTrail>();
    Drive(1, 0, false);
    Run(4);
    const size_t rolled = tracks->count();
    ASSERT_GT(rolled, 0u);
    // Every mark so far must have the rolling alpha, even those from pulling away at full
    // throttle. Only then does a mark with the skid alpha prove that it came from the turn below.
    for (const auto& m : Marks(*tracks)) EXPECT_NEAR(m.color.w, trail->rollColor.a, 1e-4f);
    // A handbrake turn at speed.
    Drive(0, 1, true);
    Run(1.5);
    const auto marks = Marks(*tracks);
    // Marks are told apart by alpha alone, so the count means something only while skidColor and
    // rollColor differ there by more than the tolerance.
    const size_t streaks = size_t(std::count_if(marks.begin(), marks.end(), [&](const auto& m) {
        return std::abs(m.color.w - trail->skidColor.a) < 1e-4f;
    }));
    // The rolling marks are still in the layer after about 5.5 s, so the difference is what the
    // turn added.
    EXPECT_GT(streaks, 0u) << "of " << marks.size() - rolled << " marks in the turn";
}

TEST_F(GroundMarks, ABloodEffectSplashesTheFloorBelowEachTimeItStarts) {
    LoadFloor();
    rt::GameObject* object = engine->Instantiate(engine->templates().Get("FX_Blood"), rt::Vec3(3, 1.1f, -2), rt::Quat(1, 0, 0, 0));
    auto* spurts = object->GetComponent<rt::ParticleSystem>();
    auto* splatter = object->GetComponent<rt::BloodSplatter>();
    ASSERT_TRUE(spurts && splatter) << "the blood effect carries its splatter";
    // Stopped first, so that the first step below is a real change from off to on.
    spurts->SetEmission(false);
    Run(0.2);
    EXPECT_EQ(blood->count(), 0u);

    struct Step {
        bool emission;
        size_t marks;  // in the blood layer afterwards
    };
    // One start leaves a main splash and `drops` smaller ones. The layer holds 64 marks, so two
    // starts fit only while `drops` is at most 31.
    const size_t one = size_t(1 + splatter->drops);
    // Only a change from off to on adds marks; staying on or switching off adds none. With 5 drops
    // the counts would be 6, 6, 6 and 12.
    const Step steps[] = {{true, one}, {true, one}, {false, one}, {true, 2 * one}};
    for (const Step& s : steps) {
        spurts->SetEmission(s.emission);
        Run(0.1);
        EXPECT_EQ(blood->count(), s.marks) << "emission " << s.emission;
    }
    for (const auto& m : Marks(*blood)) {
        EXPECT_FLOAT_EQ(m.sizeShape.z, float(int(rt::DecalShape::Splat)));
        EXPECT_NEAR(m.positionYaw.y, blood->lift, 1e-4f) << "on the floor, not at the effect's height";
        // The effect stands at x 3, z -2, so this is the horizontal distance from the point below
        // it.
        EXPECT_LE(std::hypot(m.positionYaw.x - 3, m.positionYaw.z + 2), splatter->dropSpread + 1e-3f);
    }
    EXPECT_EQ(tracks->count(), 0u) << "splashes go to the first layer only";
}

// Every arena: blood reaches GroundMarks, the trail is wired, and the floor is
// its own kind of ground.
TEST_F(GroundMarks, EveryArenaHasItsMarksLayersAndItsOwnGround) {
    struct Case {
        const char* scene;
        rt::TextureKind ground;
    };
    const Case cases[] = {{"Level_Wave01", rt::TextureKind::Meadow},
                          {"Level_Wave12", rt::TextureKind::Asphalt},
                          {"Level_Wave21", rt::TextureKind::Mud}};
    for (const Case& c : cases) {
        LoadScene(c.scene);
        engine->Frame(0.02);
        // Adds the scene's name to each failure in this pass, as the same checks run for all three
        // arenas.
        SCOPED_TRACE(c.scene);
        rt::GameObject* marks = Find("GroundMarks");
        ASSERT_NE(marks, nullptr);
        // TyreTracks carries a DecalLayer as well, so this makes sure the main one is the blood's
        // and not the tyres'.
        EXPECT_EQ(rt::DecalLayer::Main(*engine), marks->GetComponent<rt::DecalLayer>());
        auto* trail = Find("TyreTracks")->GetComponent<WheelTrail>();
        ASSERT_NE(trail, nullptr);
        // Both are given by name in a scene file, so a misspelt path would show up here as an
        // empty reference.
        EXPECT_TRUE(trail->layer && trail->dust);
        EXPECT_EQ(Find("Ground")->GetComponent<rt::MeshRenderer>()->texture(), c.ground);
    }
}

}  // namespace
}  // namespace game::test
