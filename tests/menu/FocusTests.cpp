// Focus in the garage as a player meets it with the keyboard and a controller:
// every panel and popup takes the selection when it opens, a popup keeps it, and
// closing gives it back to a control the player can see and press.
#include <gtest/gtest.h>

#include <functional>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "menu/QX_Options.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Text.h"
#include "tests/menu/FocusTest.h"

namespace menu::test {
namespace {

constexpr const char* kPlay = "Canvas/VehicleSelect/Bar/Next Wave";
constexpr const char* kToastTitle = "Canvas/Toast/Root/Title";

struct Device {
    const char* name;
    SDL_Scancode key;
    SDL_GameControllerButton pad;
};

TEST_F(FocusTest, ClosingEachPanelWithCancelLeavesAVisibleControlThatActs) {
    // How the panel is reached from the garage: the control Enter (or A) presses,
    // after the selection has been walked to it.
    struct Case {
        const char* panel;
        std::vector<const char*> openers;  // pressed in turn
        const char* selectedAfterClose;
    };
    const Case cases[] = {
        {"Canvas/WeaponShop", {"Canvas/VehicleSelect/Bar/Weapons"}, "Canvas/VehicleSelect/Bar/Weapons"},
        {"Canvas/WaveList", {"Canvas/VehicleSelect/Bar/Waves"}, "Canvas/VehicleSelect/Bar/Waves"},
        {"Canvas/Options", {"Canvas/TopBar/Options"}, "Canvas/TopBar/Options"},
        // Credits are opened from the options, which close for them.
        {"Canvas/Credits", {"Canvas/TopBar/Options", "Canvas/Options/Credits"}, "Canvas/TopBar/Options"},
    };
    const Device devices[] = {{"keyboard", SDL_SCANCODE_ESCAPE, SDL_CONTROLLER_BUTTON_B},
                              {"controller", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_B}};
    OpenGarageAndWait();
    ExpectUsableSelection("when the garage shows");
    EXPECT_EQ(SelectedPath(), kPlay);
    for (const Device& device : devices)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ": " + c.panel);
            const bool keys = device.key != SDL_SCANCODE_UNKNOWN;
            auto submit = [&] { keys ? Key(SDL_SCANCODE_RETURN) : Pad(SDL_CONTROLLER_BUTTON_A); };
            for (const char* opener : c.openers) {
                Ui().Select(Control(opener));  // where the arrows lead
                submit();
            }
            ASSERT_TRUE(Shown(c.panel));
            ExpectUsableSelection("when the panel opens");
            EXPECT_TRUE(SelectedPath().starts_with(c.panel)) << "the panel took the selection: " << SelectedPath();

            keys ? Key(device.key) : Pad(device.pad);
            EXPECT_FALSE(Shown(c.panel)) << "Cancel closes the panel";
            EXPECT_FALSE(Shown("Canvas/Options")) << "one press closes one panel";
            ExpectUsableSelection("after closing");
            EXPECT_EQ(SelectedPath(), c.selectedAfterClose);

            // The arrows move on from there and come back, and submit acts.
            keys ? Key(SDL_SCANCODE_DOWN) : Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            ExpectUsableSelection("after a move");
            Ui().Select(Control(c.openers.front()));
            submit();
            EXPECT_TRUE(Shown(c.openers.size() == 1 ? c.panel : "Canvas/Options")) << "submit opens it again";
            keys ? Key(device.key) : Pad(device.pad);
            ExpectUsableSelection("after closing again");
        }
}

TEST_F(FocusTest, TheEraseConfirmationHoldsFocusAndOneEscClosesOnlyIt) {
    OpenGarageAndWait();
    Key(SDL_SCANCODE_O);  // the options' shortcut
    ASSERT_TRUE(Shown("Canvas/Options"));
    Ui().Select(Control("Canvas/Options/Erase"));
    Key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Shown("Canvas/Options/Confirm"));
    EXPECT_EQ(SelectedPath(), "Canvas/Options/Confirm/Keep");
    for (SDL_Scancode k : {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP}) {
        Key(k);
        EXPECT_TRUE(SelectedPath().starts_with("Canvas/Options/Confirm/")) << SelectedPath();
    }
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Canvas/Options/Confirm"));
    EXPECT_TRUE(Shown("Canvas/Options")) << "Esc closed the confirmation only";
    ExpectUsableSelection("after the confirmation");
    EXPECT_EQ(SelectedPath(), "Canvas/Options/Erase");
}

// The consent and update popups over the garage, shown as their components show
// them: the popup takes the selection, the arrows stay inside it, nothing behind
// it reacts to keys, and closing it gives the garage its selection back.
TEST_F(FocusTest, PopupsKeepNavigationInsideAndGiveItBack) {
    struct Case {
        const char* popup;
        const char* first;
        std::function<void()> close;
        const char* closedBy;
    };
    const Case cases[] = {
        {"ServiceCanvas/Consent/Landscape", "ServiceCanvas/Consent/Landscape/Accept",
         [this] {
             Key(SDL_SCANCODE_LEFT);  // accept to decline, side by side
             EXPECT_EQ(SelectedPath(), "ServiceCanvas/Consent/Landscape/Decline");
             Key(SDL_SCANCODE_RETURN);
             // The answer brings the splash back a moment, as the check ends.
             EXPECT_TRUE(RunUntil([&] { return !Shown("ServiceCanvas/Splash/Landscape"); }, 10));
         },
         "Decline"},
        {"ServiceCanvas/Update/Landscape", "ServiceCanvas/Update/Landscape/Update",
         [this] { Key(SDL_SCANCODE_ESCAPE); }, "Esc"},
        {"ServiceCanvas/Update/Landscape", "ServiceCanvas/Update/Landscape/Update",
         [this] { Pad(SDL_CONTROLLER_BUTTON_B); }, "B"},
    };
    QX_MainMenuManager& g = OpenGarageAndWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " closed by " + c.closedBy);
        At(c.popup).SetActive(true);
        Run(0.02);
        EXPECT_EQ(SelectedPath(), c.first);
        ExpectUsableSelection("in the popup");
        EXPECT_FALSE(Ui().IsReachable(*g.nextWaveButton)) << "no outline on the garage behind the popup";
        for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT,
                               SDL_SCANCODE_UP, SDL_SCANCODE_UP}) {
            Key(k);
            EXPECT_TRUE(SelectedPath().starts_with(c.popup)) << "navigation left the popup for " << SelectedPath();
        }
        Key(SDL_SCANCODE_N);  // the next wave's shortcut behind the popup
        EXPECT_FALSE(Shown("Canvas/Loading")) << "a key acted behind the popup";
        Ui().Select(Control(c.first));
        c.close();
        EXPECT_FALSE(Shown(c.popup));
        ExpectUsableSelection("after the popup");
        EXPECT_EQ(SelectedPath(), kPlay);
        Key(SDL_SCANCODE_RIGHT);
        EXPECT_EQ(SelectedPath(), "Canvas/VehicleSelect/Bar/Select") << "the keyboard still works";
        Key(SDL_SCANCODE_LEFT);
    }
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shown("Canvas/Loading")) << "Enter plays the next wave";
}

TEST_F(FocusTest, NoOutlineUnderTheSplashAndFocusStartsOnTheGarageAfterIt) {
    QX_MainMenuManager& g = OpenGarage();
    ASSERT_TRUE(Shown("ServiceCanvas/Splash/Landscape"));
    EXPECT_FALSE(Ui().IsReachable(*g.nextWaveButton)) << "the splash covers the garage";
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(Shown("Canvas/WeaponShop"));
    EXPECT_FALSE(Shown("Canvas/Loading")) << "Enter under the splash pressed nothing";
    ASSERT_TRUE(RunUntil([&] { return !Shown("ServiceCanvas/Splash/Landscape"); }, 10));
    ExpectUsableSelection("after the splash");
    EXPECT_EQ(SelectedPath(), kPlay);
}

TEST_F(FocusTest, TheArrowButtonsHintsAreTheirKeysAndButtons) {
    QX_MainMenuManager& g = OpenGarageAndWait();
    const int last = int(QX_PlayerVehicles::Instance()->playerVehicles.size()) - 1;
    EXPECT_EQ(At("Canvas/VehicleSelect/Previous/Hint").GetComponent<rt::Text>()->text, "A / LB");
    EXPECT_EQ(At("Canvas/VehicleSelect/Next/Hint").GetComponent<rt::Text>()->text, "D / RB");
    struct Step {
        std::function<void()> press;
        int shown;
    };
    const Step steps[] = {{[&] { Key(SDL_SCANCODE_A); }, last},
                          {[&] { Key(SDL_SCANCODE_D); }, 0},
                          {[&] { Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }, last},
                          {[&] { Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); }, 0},
                          {[&] { Key(SDL_SCANCODE_D); }, 1}};
    for (const Step& s : steps) {
        s.press();
        EXPECT_EQ(g.selectedPlayerVehicleIndex, s.shown);
    }
    // Browsing to a vehicle still to buy hides the play control that had the
    // selection: the buy control in its place takes it.
    ExpectUsableSelection("on a vehicle still to buy");
    EXPECT_EQ(SelectedPath(), "Canvas/VehicleSelect/Bar/Buy");
}

TEST_F(FocusTest, WavesAndSelectAnswerForAVehicleStillToBuy) {
    QX_MainMenuManager& g = OpenGarageAndWait();
    Key(SDL_SCANCODE_D);
    ASSERT_EQ(g.selectedPlayerVehicleIndex, 1);
    ASSERT_TRUE(Shown("Canvas/VehicleSelect/Bar/Buy"));
    // A click on SELECT says why the vehicle cannot be taken.
    ASSERT_TRUE(Ui().Click(At("Canvas/VehicleSelect/Bar/Select")));
    EXPECT_EQ(At(kToastTitle).GetComponent<rt::Text>()->text, "Vehicle Locked");
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", -1), -1) << "the stored vehicle stays the owned one";
    // WAVES by a finger and by Enter opens the wave list.
    const auto waves = Ui().ScreenRect(At("Canvas/VehicleSelect/Bar/Waves"));
    ASSERT_TRUE(waves);
    Ui().PointerDown(waves->center(), 1);
    EXPECT_TRUE(Ui().PointerUp(waves->center(), 1));
    EXPECT_TRUE(Shown("Canvas/WaveList"));
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Canvas/WaveList"));
    Ui().Select(Control("Canvas/VehicleSelect/Bar/Waves"));
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shown("Canvas/WaveList"));
    // The wave picked is played with the selected, owned vehicle.
    ASSERT_TRUE(Ui().Click(At("Canvas/WaveList/Lines/Line1/Wave 1/Play")));
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", 0), 0);
}

// N (the controller's right stick) plays the next wave even while a vehicle still to
// buy hides the play control: with the vehicle the player drives, saying so.
TEST_F(FocusTest, TheNextWaveKeyPlaysOverAVehicleStillToBuy) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "right stick" : "N");
        QX_MainMenuManager& g = OpenGarageAndWait();
        Key(SDL_SCANCODE_D);
        ASSERT_EQ(g.selectedPlayerVehicleIndex, 1);
        ASSERT_FALSE(Shown("Canvas/VehicleSelect/Bar/Next Wave"));
        if (pad) Pad(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
        else Key(SDL_SCANCODE_N);
        EXPECT_EQ(At(kToastTitle).GetComponent<rt::Text>()->text, "Vehicle Locked");
        ASSERT_TRUE(RunUntil([&] { return engine->scenes().GetActiveScene().name() == "Level_Wave01"; }, 10));
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", 0), 0) << "the owned vehicle drives";
    }
}

TEST_F(FocusTest, TheWeaponShopClosesForTheWaveListAndTheOptions) {
    OpenGarageAndWait();
    for (const char* other : {"Canvas/VehicleSelect/Bar/Waves", "Canvas/TopBar/Options"}) {
        SCOPED_TRACE(other);
        ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/VehicleSelect/Bar/Weapons")));
        ASSERT_TRUE(Shown("Canvas/WeaponShop"));
        ASSERT_TRUE(rt::ClickInterfaceObject(At(other)));
        EXPECT_FALSE(Shown("Canvas/WeaponShop")) << "the shop stays open under the other panel";
        Key(SDL_SCANCODE_ESCAPE);
        EXPECT_FALSE(Shown("Canvas/WeaponShop")) << "closing the other panel does not bring the shop back";
        ExpectUsableSelection("after closing");
        // Open again, the shop works as before.
        ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/VehicleSelect/Bar/Weapons")));
        EXPECT_TRUE(Shown("Canvas/WeaponShop/Rows/Row1"));
        Key(SDL_SCANCODE_ESCAPE);
        EXPECT_FALSE(Shown("Canvas/WeaponShop"));
    }
}

TEST_F(FocusTest, TheQualityMarkingFollowsThePressedLevelAcrossClosingAndReopening) {
    OpenGarageAndWait();
    auto marked = [&] {
        const QX_Options& o = *At("Canvas/Options/Controls").GetComponent<QX_Options>();
        std::string out;
        for (auto [image, name] : {std::pair{o.low.Get(), "Low"}, std::pair{o.med.Get(), "Medium"}, std::pair{o.high.Get(), "High"}})
            if (image->color == o.onColor) out += name;
        return out;
    };
    Key(SDL_SCANCODE_O);
    EXPECT_EQ(rt::Quality::level(*engine), 3) << "the game starts at level 3";
    EXPECT_EQ(marked(), "Medium") << "a fresh start marks the level that runs";
    const QX_QualityOptions& table = QX_Settings::Instance()->mobileQualityOptions;
    for (auto [name, level] : {std::pair{"High", table.highIndex}, std::pair{"Low", table.lowIndex},
                               std::pair{"Medium", table.medIndex}}) {
        SCOPED_TRACE(name);
        Ui().Select(Control(std::string("Canvas/Options/Controls/") + name));
        Key(SDL_SCANCODE_RETURN);
        EXPECT_EQ(rt::Quality::level(*engine), level);
        EXPECT_EQ(marked(), name);
        Key(SDL_SCANCODE_ESCAPE);
        ASSERT_FALSE(Shown("Canvas/Options"));
        Key(SDL_SCANCODE_O);
        ASSERT_TRUE(Shown("Canvas/Options"));
        EXPECT_EQ(marked(), name) << "reopened, the options mark the same level";
    }
}

}  // namespace
}  // namespace menu::test
