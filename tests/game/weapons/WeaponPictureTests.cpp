// Every player vehicle with all its weapons, by day (wave 1) and at night (wave
// 15), drawn in a real window (offscreen) from the front and from behind, with the
// particles running as at speed. Each frame is kept under build/screenshots/weapons
// for a look; each is checked against the same view with no weapon owned, so a
// loadout that does not show fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/presentation/QX_Camera.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/weapons/QX_Weapon.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace game::test {
namespace {

// The step given to every Run and screenshot here; the 1.5 s settling run is about 30 such frames.
constexpr double kDt = 0.05;

// One parameter of the suite. `light` only goes into file and test names; the lighting itself
// comes with `scene`, so the two must be kept in agreement by hand.
struct View {
    int vehicle;
    const char* scene;
    const char* light;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in View's namespace; without
// it a failing parameter is printed as raw bytes.
void PrintTo(const View& v, std::ostream* os) { *os << "vehicle " << v.vehicle << " " << v.light; }

// Stage must run before Shoot, which reads the `vehicle` that Stage sets. The window is fetched
// once and serves both stagings of a test.
class WeaponPictures : public GameTest, public ::testing::WithParamInterface<View> {
protected:
    WeaponPictures() : GameTest(Windowed()) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
    }
    static EngineOptions Windowed() {
        EngineOptions o = TestOptions({});
        o.headless = false;
        o.window.width = 960;
        o.window.height = 540;
        o.window.vsync = false;
        o.window.pacing = false;
        return o;
    }

    // The wave's scene with the vehicle at its spawn point, the interface hidden,
    // the camera held still and the vehicle's speed held at 40 km/h.
    QX_Weapons& Stage(bool ownAll) {
        // The selection and the ownership keys go into the store before LoadScene, so that the
        // vehicle spawned with the scene starts from them.
        rt::Prefs::SetInt(*engine, "SelectedPlayerVehicleIndex", GetParam().vehicle);
        auto& entry = QX_PlayerVehicles::Instance()->playerVehicles.at(size_t(GetParam().vehicle));
        QX_Weapons& kinds = *entry.vehicle->GetComponent<QX_Weapons>();
        for (const QX_WeaponData& kind : kinds.weapons) {
            // The same key form as in the game's store: an object Vehicle_Scout with a kind Spikes
            // gives Vehicle_Scout_Spikes. Keys are deleted for the bare view, so nothing owned
            // earlier shows up in it.
            const std::string key = entry.vehicle->gameObject().name + "_" + kind.weaponName;
            if (ownAll) rt::Prefs::SetInt(*engine, key, 1);
            else rt::Prefs::DeleteKey(*engine, key);
        }
        LoadScene(GetParam().scene);
        Run(0.1, kDt);
        Find("Canvas")->SetActive(false);
        rig = engine->FindObjectOfType<QX_Camera>();
        // The rig and its animator are both switched off, since either could move the camera away
        // from where Shoot puts it.
        rig->SetEnabled(false);
        rig->GetComponent<rt::Animator>()->SetEnabled(false);
        vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
        // Disabled before the speed is set, because the component's own measurement would
        // overwrite the 40.
        vehicle->SetEnabled(false);
        vehicle->speed = 40;
        Run(1.5, kDt);  // settled, particles flowing
        // This is the spawned vehicle's loadout, not the `kinds` read above for their names. It
        // belongs to the scene just loaded, so use it before the next Stage.
        return *vehicle->GetComponent<QX_Weapons>();
    }
    // Eye and target are both given in the vehicle's frame, the target 1 unit above its origin, so
    // the bare and the armed picture share one view wherever the vehicle settled. The main camera
    // is looked up on each call because Stage reloads the scene.
    rt::ImageData Shoot(const std::string& what, rt::Vec3 offset) {
        rt::Camera* camera = rt::Camera::main(*engine);
        const rt::Vec3 target = vehicle->transform().TransformPoint({0, 1, 0});
        const rt::Vec3 eye = vehicle->transform().TransformPoint(offset);
        camera->transform().SetPositionAndRotation(eye, rt::math::LookRotation(target - eye));
        return rt::test::TakeScreenshot(*engine, *window,
                                        "weapons/" + vehicle->gameObject().name + "-" + GetParam().light + "-" + what, kDt);
    }
    // The share of pixels whose red, green and blue differences add up to more than 60; alpha is
    // ignored. Grey 100 against grey 120 sums to exactly 60 and does not count, 121 gives 63 and
    // does. Images of different size, or empty ones, give 0, which fails the checks below instead
    // of reading out of range.
    static double ShareChanged(const rt::ImageData& a, const rt::ImageData& b) {
        if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
        size_t changed = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 3; ++k) d += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
            changed += d > 60;
        }
        return double(changed) / double(a.rgba.size() / 4);
    }

    rt::Window* window = nullptr;
    // Set anew by each Stage, as they point at objects of the loaded scene.
    QX_Camera* rig = nullptr;
    QX_PlayerManager* vehicle = nullptr;
};

TEST_P(WeaponPictures, EveryWeaponOfTheVehicleShows) {
    const rt::Vec3 front{-4.5f, 2.6f, 6.5f}, back{5, 3.4f, -6.5f};
    Stage(false);
    const rt::ImageData bareFront = Shoot("bare-front", front);
    const rt::ImageData bareBack = Shoot("bare-back", back);
    QX_Weapons& loadout = Stage(true);
    for (const QX_WeaponData& kind : loadout.weapons)
        for (const auto& copy : kind.spawnedWeapons) EXPECT_TRUE(copy->gameObject().activeSelf()) << kind.weaponName;
    // In a 960 by 540 picture the 0.01 stands for 5,184 pixels.
    EXPECT_GT(ShareChanged(Shoot("front", front), bareFront), 0.01) << "the weapons change the front view";
    EXPECT_GT(ShareChanged(Shoot("back", back), bareBack), 0.01) << "the weapons change the rear view";
}

INSTANTIATE_TEST_SUITE_P(Vehicles, WeaponPictures,
                         ::testing::Values(View{0, "Level_Wave01", "day"}, View{1, "Level_Wave01", "day"},
                                           View{2, "Level_Wave01", "day"}, View{0, "Level_Wave15", "night"},
                                           View{1, "Level_Wave15", "night"}, View{2, "Level_Wave15", "night"}),
                         [](const auto& info) {
                             // GoogleTest takes only unique names of letters, digits and
                             // underscores, so this gives Vehicle0day and not the text of PrintTo.
                             return std::string("Vehicle") + std::to_string(info.param.vehicle) + info.param.light;
                         });

}  // namespace
}  // namespace game::test
