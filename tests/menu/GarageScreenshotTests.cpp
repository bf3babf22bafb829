// The garage drawn in a real window (offscreen) at a wide, a 4:3 and a portrait
// shape: the vehicle selection over the showroom, a vehicle still to buy with the
// toast of a refused purchase, the wave list, the weapon shop, the options with
// the erase confirmation, the credits and the loading panel. Each frame is kept
// under build/screenshots/garage for a look; every panel must fit on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_PlayerManager.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/ScreenShapes.h"
#include "tests/menu/GarageTest.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace menu::test {
namespace {

using game::test::Shape;

class GaragePictures : public GarageTest, public ::testing::WithParamInterface<Shape> {
protected:
    GaragePictures() {
        rt::WindowOptions o;
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.vsync = false;
        o.pacing = false;
        window = engine->AddSystem(std::make_unique<rt::Window>(*engine, o));
        engine->AddSystem(std::make_unique<rt::RenderSystem>(*engine, window));
    }

    void Shoot(const std::string& what) {
        rt::test::TakeScreenshot(*engine, *window, "garage/" + std::string(GetParam().name) + "-" + what);
    }
    // The object is shown and its rect lies on the screen.
    void ExpectOnScreen(const std::string& path) {
        const auto r = rt::UiSystem::Get()->ScreenRect(At(path));
        ASSERT_TRUE(r) << path << " is not shown";
        const rt::Vec2 screen = window->size();
        EXPECT_GE(r->min.x, -1) << path;
        EXPECT_GE(r->min.y, -1) << path;
        EXPECT_LE(r->max.x, screen.x + 1) << path;
        EXPECT_LE(r->max.y, screen.y + 1) << path;
    }
    void Click(const std::string& path) { ASSERT_TRUE(rt::ClickInterfaceObject(At(path))) << path; }

    rt::Window* window = nullptr;
};

TEST_P(GaragePictures, EveryPanelFitsTheScreen) {
    // The free vehicle's first weapon bought and worn, for the shop.
    rt::GameObject& scout = QX_PlayerVehicles::Instance()->playerVehicles.at(0).vehicle->gameObject();
    const QX_WeaponData& first = scout.GetComponent<QX_Weapons>()->weapons.at(0);
    rt::Prefs::SetInt(scout.name + "_" + first.weaponName, 1);
    rt::Prefs::SetFloat(scout.name + "_" + first.weaponName + "_Damage", first.weaponMaxHP * 0.75f);
    rt::Prefs::SetInt("Currency", 1250);
    rt::Prefs::SetInt("NextWaveIndex", 3);
    QX_MainMenuManager& g = OpenGarage();
    Run(1);  // the stat bars fill
    for (const char* p : {"Canvas/TopBar/Coins", "Canvas/TopBar/Options", "Canvas/VehicleSelect/Previous",
                          "Canvas/VehicleSelect/Next", "Canvas/VehicleSelect/Stats", "Canvas/VehicleSelect/Bar/Next Wave",
                          "Canvas/VehicleSelect/Bar/Weapons"})
        ExpectOnScreen(p);
    Shoot("garage");

    Click("Canvas/VehicleSelect/Next");
    Click("Canvas/VehicleSelect/Bar/Buy");  // too few coins: the toast says how many are missing
    Run(0.5);
    ExpectOnScreen("Canvas/VehicleSelect/Bar/Buy");
    ExpectOnScreen("Canvas/Toast/Root");
    Shoot("buy-refused");
    Click("Canvas/VehicleSelect/Previous");

    Click("Canvas/VehicleSelect/Bar/Waves");
    ExpectOnScreen("Canvas/WaveList/Lines/Line3/Wave 21");
    ExpectOnScreen("Canvas/WaveList/Close");
    Shoot("wave-list");
    Click("Canvas/WaveList/Close");

    Click("Canvas/VehicleSelect/Bar/Weapons");
    for (const char* p : {"Canvas/WeaponShop/Rows/Row3/Buy", "Canvas/WeaponShop/Rows/Row1/Repair",
                          "Canvas/WeaponShop/Rows/Row1/Detach", "Canvas/WeaponShop/Close"})
        ExpectOnScreen(p);
    Shoot("weapon-shop");
    Click("Canvas/WeaponShop/Close");

    Click("Canvas/TopBar/Options");
    ExpectOnScreen("Canvas/Options/Controls/High");
    ExpectOnScreen("Canvas/Options/Erase");
    Shoot("options");
    Click("Canvas/Options/Erase");
    ExpectOnScreen("Canvas/Options/Confirm/Erase");
    Shoot("options-erase");
    Click("Canvas/Options/Confirm/Keep");
    Click("Canvas/Options/Close");

    Click("Canvas/TopBar/Options");
    Click("Canvas/Options/Credits");
    ExpectOnScreen("Canvas/Credits/Close");
    Shoot("credits");
    Click("Canvas/Credits/Close");

    g.OpenMenu(g.loadingMenu.Get());
    g.loadingBar->SetValue(0.6f);
    ExpectOnScreen("Canvas/Loading/Progress");
    Shoot("loading");
}

INSTANTIATE_TEST_SUITE_P(Shapes, GaragePictures,
                         ::testing::Values(Shape{"wide", 1280, 720}, Shape{"four-three", 1024, 768},
                                           Shape{"portrait", 540, 1170}),
                         game::test::ShapeTestName<::testing::TestParamInfo<Shape>>);

}  // namespace
}  // namespace menu::test
