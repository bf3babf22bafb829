// The garage drawn in a real window (offscreen) at a wide, a 4:3 and a portrait
// shape: the vehicle selection over the showroom, a vehicle still to buy with the
// toast of a refused purchase, the wave list, the weapon shop, the options with
// the erase confirmation, the credits and the loading panel. Each frame is kept
// under build/screenshots/garage for a look; every panel must fit on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_PlayerManager.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/ScreenShapes.h"
#include "tests/menu/FocusTest.h"
#include "tests/menu/GarageTest.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace menu::test {
namespace {

using game::test::Shape;

// A window of the shape, drawing as fast as it can, with the renderer on it.
rt::Window* OpenWindow(rt::Engine& engine, const Shape& shape) {
    rt::WindowOptions o;
    o.width = shape.width;
    o.height = shape.height;
    o.vsync = false;
    o.pacing = false;
    rt::Window* window = engine.AddSystem(std::make_unique<rt::Window>(engine, o));
    engine.AddSystem(std::make_unique<rt::RenderSystem>(engine, window));
    return window;
}

class GaragePictures : public GarageTest, public ::testing::WithParamInterface<Shape> {
protected:
    GaragePictures() {
        window = OpenWindow(*engine, GetParam());
    }

    void Shoot(const std::string& what) {
        rt::test::TakeScreenshot(*engine, *window, "garage/" + std::string(GetParam().name) + "-" + what);
    }
    // The object is shown and its rect lies on the screen.
    void ExpectOnScreen(const std::string& path) {
        const auto r = engine->GetSystem<rt::UiSystem>()->ScreenRect(At(path));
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
    rt::Prefs::SetInt(*engine, scout.name + "_" + first.weaponName, 1);
    rt::Prefs::SetFloat(*engine, scout.name + "_" + first.weaponName + "_Damage", first.weaponMaxHP * 0.75f);
    rt::Prefs::SetInt(*engine, "Currency", 1250);
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 3);
    QX_MainMenuManager& g = OpenGarage();
    // The start-up splash covers the garage for its first seconds: the pictures are
    // of the garage the player sees once it is gone.
    ASSERT_TRUE(RunUntil([&] { return !Shown("ServiceCanvas/Splash/Landscape") && !Shown("ServiceCanvas/Splash/Portrait"); }, 10));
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

// Every panel and popup after it opens and after Esc closes it, driven by keys, at
// a landscape and a portrait window: the outline is on a control of the panel
// while it is open and back on a garage control after, never under a popup or the
// splash. Kept under build/screenshots/focus.
class FocusPictures : public FocusTest, public ::testing::WithParamInterface<Shape> {
protected:
    FocusPictures() {
        window = OpenWindow(*engine, GetParam());
    }
    void Shoot(const std::string& what) {
        rt::test::TakeScreenshot(*engine, *window, "focus/" + std::string(GetParam().name) + "-" + what);
    }
    rt::Window* window = nullptr;
};

TEST_P(FocusPictures, EveryPanelAndPopupOpenedAndClosedByKeys) {
    QX_MainMenuManager& g = OpenGarage();
    const bool portrait = GetParam().height > GetParam().width;
    const std::string shape = portrait ? "Portrait" : "Landscape";
    Shoot("splash");
    EXPECT_FALSE(Ui().IsReachable(*g.nextWaveButton)) << "the splash covers the garage";
    ASSERT_TRUE(RunUntil([&] { return !Shown("ServiceCanvas/Splash/" + shape); }, 10));
    ExpectUsableSelection("when the garage shows");
    Shoot("garage");

    struct Case {
        const char* name;
        std::function<void()> open;
        const char* shown;
    };
    const Case cases[] = {
        {"weapon-shop", [&] { Ui().Select(Control("Canvas/VehicleSelect/Bar/Weapons")); Key(SDL_SCANCODE_RETURN); }, "Canvas/WeaponShop"},
        {"wave-list", [&] { Ui().Select(Control("Canvas/VehicleSelect/Bar/Waves")); Key(SDL_SCANCODE_RETURN); }, "Canvas/WaveList"},
        {"options", [&] { Key(SDL_SCANCODE_O); }, "Canvas/Options"},
        {"credits", [&] { Key(SDL_SCANCODE_O); Ui().Select(Control("Canvas/Options/Credits")); Key(SDL_SCANCODE_RETURN); }, "Canvas/Credits"},
        {"consent", [&] { At("ServiceCanvas/Consent/" + shape).SetActive(true); Run(0.02); }, nullptr},
        {"update", [&] { At("ServiceCanvas/Update/" + shape).SetActive(true); Run(0.02); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string panel = c.shown ? c.shown : std::string(c.name == std::string("consent") ? "ServiceCanvas/Consent/" : "ServiceCanvas/Update/") + shape;
        c.open();
        ASSERT_TRUE(Shown(panel));
        ExpectUsableSelection("when it opens");
        EXPECT_TRUE(SelectedPath().starts_with(panel)) << SelectedPath();
        Shoot(std::string(c.name) + "-open");
        if (c.name == std::string("consent")) {
            Key(SDL_SCANCODE_RETURN);  // accept
            ASSERT_TRUE(RunUntil([&] { return !Shown("ServiceCanvas/Splash/" + shape); }, 10));
        } else {
            Key(SDL_SCANCODE_ESCAPE);
        }
        EXPECT_FALSE(Shown(panel));
        ExpectUsableSelection("after it closes");
        Shoot(std::string(c.name) + "-closed");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FocusPictures,
                         ::testing::Values(Shape{"landscape", 1280, 720}, Shape{"portrait", 720, 1280}),
                         game::test::ShapeTestName<::testing::TestParamInfo<Shape>>);

}  // namespace
}  // namespace menu::test
