// The arenas drawn in a real window (offscreen): each arena's first structure
// before and after the vehicle is driven into it, and the wrecked vehicle's
// explosion among zombies and crates. The frames are kept under
// build/screenshots/world for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "game/presentation/QX_Camera.h"
#include "game/presentation/QX_UIManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/world/QX_Fragments.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace game::test {
namespace {

// Frames are drawn by software on machines without a GPU: long steps keep it quick.
constexpr double kDt = 0.1;

class WorldPictures : public GameTest {
protected:
    WorldPictures() : GameTest(WindowedTestOptions(1280, 720)) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
    }

    // The arena without its interface, seen from `eye` towards `target`.
    void Look(rt::Vec3 eye, rt::Vec3 target) {
        Find("Canvas")->SetActive(false);
        // The rig's follow and its intro flight would move the camera away.
        QX_Camera* rig = engine->FindObjectOfType<QX_Camera>();
        rig->SetEnabled(false);
        for (rt::Animator* a : rig->gameObject().GetComponentsInChildren<rt::Animator>()) a->SetEnabled(false);
        rt::Transform& camera = rt::Camera::main(*engine)->transform();
        camera.SetPosition(eye);
        camera.LookAt(target);
    }
    void Shoot(const std::string& what) {
        const rt::ImageData image = rt::test::TakeScreenshot(*engine, *window, "world/" + what);
        EXPECT_EQ(image.width, window->size().x);
    }
    QX_PlayerManager* Vehicle() { return QX_GamePlayManager::Instance(*engine)->playerVehicle.Get(); }

    rt::Window* window = nullptr;
};

TEST_F(WorldPictures, EachArenasStructureBeforeAndAfterTheVehicleDrivesIntoIt) {
    struct Arena {
        const char* scene;
        const char* name;
        const char* structure;
    };
    for (const Arena& a : {Arena{"Level_Wave01", "farm", "Structures/Shed"}, Arena{"Level_Wave08", "town", "Structures/BrickWall"},
                           Arena{"Level_Wave15", "night", "Structures/Shed"}}) {
        LoadScene(a.scene);
        Run(0.2, kDt);
        rt::GameObject* structure = rt::FindObjectByPath(*engine, a.structure);
        ASSERT_NE(structure, nullptr) << a.scene;
        const rt::Vec3 at = structure->transform().position();
        Look(at + rt::Vec3(11, 7, -12), at + rt::Vec3(0, 1, 0));
        Shoot(std::string(a.name) + "-before");

        // The vehicle comes in from the camera's side at about 45 km/h and keeps
        // pushing for a second, as a driver with the throttle down would.
        const rt::Vec3 heading = glm::normalize(rt::Vec3(-1, 0, 1));
        rt::Transform& v = Vehicle()->transform();
        v.SetPositionAndRotation(at - heading * 9.0f + rt::Vec3(0, 1, 0), rt::math::LookRotation(heading));
        rt::Rigidbody* body = Vehicle()->GetComponent<rt::Rigidbody>();
        for (double t = 0; t < 1.6; t += 0.04) {
            const rt::Vec3 now = body->velocity();
            body->SetVelocity({heading.x * 12.5f, now.y, heading.z * 12.5f});
            engine->Frame(0.04);
        }
        Run(1.5, kDt);
        int released = 0;
        for (QX_Fragments* piece : structure->GetComponentsInChildren<QX_Fragments>()) released += piece->released();
        EXPECT_GE(released, 2) << a.scene << ": the vehicle knocks pieces loose";
        Shoot(std::string(a.name) + "-after");
    }
}

TEST_F(WorldPictures, TheWreckedVehicleExplodesAmongZombiesAndCrates) {
    LoadScene("Level_Wave01");
    Run(0.2, kDt);
    const rt::Transform& v = Vehicle()->transform();
    for (int i = 0; i < 6; ++i) {
        const rt::Vec3 at = v.position() + rt::math::Euler(0, 60.0f * float(i), 0) * rt::Vec3(0, 0, 3.5f);
        const char* what = i % 2 ? "Prop_Crate" : "Zombie_Walker";
        engine->Instantiate(engine->templates().Get(what), {at.x, i % 2 ? 0.8f : 0, at.z}, rt::math::Euler(0, 60.0f * float(i), 0));
    }
    Look(v.position() + rt::Vec3(8, 11, -8), v.position() + rt::Vec3(0, 1, 0));
    Run(0.3, kDt);
    std::vector<rt::Vec3> before;
    for (rt::Rigidbody* b : engine->FindObjectsOfType<rt::Rigidbody>()) before.push_back(b->position());
    Vehicle()->ChangeArmor(-1000);
    Vehicle()->ChangeHP(-1000);
    Run(0.1, 0.05);
    // The wave's interface (the game-over panel) would cover it.
    if (QX_UIManager* hud = engine->FindObjectOfType<QX_UIManager>()) hud->gameObject().SetActive(false);
    Shoot("explosion");
    Run(0.6, kDt);
    Shoot("explosion-later");
    int thrown = 0;
    const auto bodies = engine->FindObjectsOfType<rt::Rigidbody>();
    for (size_t i = 0; i < bodies.size() && i < before.size(); ++i)
        thrown += glm::distance(bodies[i]->position(), before[i]) > 1;
    EXPECT_GE(thrown, 6) << "the zombies and crates around the wreck are thrown";
}

// A crowd of a thousand zombies of every kind in each arena, with the ground as
// marked as it gets (every layer full of blood and tracks): however many marks
// there are, they cost the frame one draw call, at Low and at the default level.
TEST_F(WorldPictures, AFullyMarkedGroundUnderAThousandZombiesCostsOneDrawCall) {
    const char* kinds[] = {"Zombie_Walker", "Zombie_Runner", "Zombie_Brute", "Zombie_Thrower"};
    for (const char* scene : {"Level_Wave01", "Level_Wave12", "Level_Wave21"}) {
        SCOPED_TRACE(scene);
        LoadScene(scene);
        Run(0.2, kDt);
        for (int i = 0; i < 1000; ++i) {
            const rt::Vec3 at(float(i % 40) * 2.5f - 50, 0, float(i / 40) * 2.5f - 20);
            engine->Instantiate(engine->templates().Get(kinds[i % 4]), at, rt::Quat(1, 0, 0, 0));
        }
        const std::vector<rt::DecalLayer*> layers = rt::RenderScene::Of(*engine)->decalLayers();
        for (rt::DecalLayer* layer : layers)
            for (int i = 0; i < layer->capacity; ++i) {
                rt::Decal mark;
                mark.position = {float(i % 50) * 2 - 50, 0, float(i / 50) * 1.5f - 40};
                mark.shape = layer == rt::DecalLayer::Main(*engine) ? rt::DecalShape::Splat : rt::DecalShape::Tread;
                layer->Add(mark);
            }
        Look({0, 40, -70}, {0, 0, 0});
        for (int level : {1, 3}) {
            rt::Quality::SetLevel(*engine, level);
            auto draws = [&] {
                Run(2 * kDt, kDt);
                return engine->GetSystem<rt::RenderSystem>()->lastDrawCalls();
            };
            const int marked = draws();
            const double decals = rt::Stats::Get("render.decals");
            EXPECT_GE(decals, std::min(1000.0, double(rt::QualitySettings::Current(*engine).decals))) << "level " << level;
            for (rt::DecalLayer* layer : layers) layer->SetEnabled(false);
            const int bare = draws();
            for (rt::DecalLayer* layer : layers) layer->SetEnabled(true);
            EXPECT_EQ(marked, bare + 1) << "level " << level;
            RecordProperty(std::string(scene) + "_level" + std::to_string(level) + "_draws", marked);
            std::printf("%s, quality level %d: %d draw calls with %g marks, %d without\n", scene, level, marked,
                        decals, bare);
        }
        Shoot(std::string("crowd-") + scene);
        rt::Quality::SetLevel(*engine, 3);
    }
}

}  // namespace
}  // namespace game::test
