/*
 * Drives the options controls in the garage and on a wave's pause panel, and checks that a press
 * or slider move reaches the stored preference, the live engine setting and the look of the
 * control. The fixture opens either scene, so a value chosen in the garage can be read back from
 * the pause panel through the store. Buttons are pressed with ClickInterfaceObject and the slider
 * is moved with SetValue, so the wiring of the controls is tested along with their effect. The
 * last test covers erasing progress, where a question stands between the press and the deletion.
 */
#include <gtest/gtest.h>

#include "game/session/ComfortOptions.h"
#include "game/session/QX_Settings.h"
#include "menu/QX_Options.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

class Options : public GarageTest {
protected:
    // Every call goes through OpenGarage again, so a second call shows what a newly opened garage
    // takes from the store.
    QX_Options& OpenOptions() {
        QX_MainMenuManager& g = OpenGarage();
        g.OpenMenu(g.optionsMenu.Get());
        return *At("Canvas/Options/Controls").GetComponent<QX_Options>();
    }
    // The same controls on wave 1's pause panel, shown as the pause control shows it.
    void OpenPauseOptionsInWaveOne() {
        LoadScene("Level_Wave01");
        Run(0.04);
        At("Canvas/Options").SetActive(true);
        Run(0.02);
    }
    // Which of low, medium and high carry the chosen tint.
    static std::string Marked(const QX_Options& o) {
        // Every tinted name is added, so two marks give "low,med" and no mark gives an empty
        // string. Comparing with a single name therefore also proves that the other two are not
        // tinted.
        std::string out;
        for (auto [image, name] : {std::pair{o.low.Get(), "low"}, std::pair{o.med.Get(), "med"}, std::pair{o.high.Get(), "high"}})
            if (image->color == o.onColor) out += std::string(out.empty() ? "" : ",") + name;
        return out;
    }
};

TEST_F(Options, VolumeIsStoredHeardAndKeptForTheNextStart) {
    QX_Options& o = OpenOptions();
    EXPECT_FLOAT_EQ(o.masterVolume->value(), 1) << "nothing stored: full volume";
    EXPECT_FLOAT_EQ(rt::AudioListener::volume(*engine), 1);
    int changes = 0;
    const auto sub = QX_Options::OnOptionsChanged.Subscribe([&] { ++changes; });
    o.masterVolume->SetValue(0.25f);  // what dragging the slider does
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, "MasterVolume", 1), 0.25f);
    EXPECT_FLOAT_EQ(rt::AudioListener::volume(*engine), 0.25f);
    EXPECT_EQ(changes, 1);
    // The event is static and the handler holds a reference to the local counter, so the handler
    // has to go before the counter does.
    QX_Options::OnOptionsChanged.Unsubscribe(sub);

    // Moves the live volume away from the stored 0.25, so the next check passes only if opening
    // the garage applies the stored value again.
    rt::AudioListener::SetVolume(*engine, 1);
    QX_Options& again = OpenOptions();
    EXPECT_FLOAT_EQ(rt::AudioListener::volume(*engine), 0.25f) << "the garage starts at the stored volume";
    EXPECT_FLOAT_EQ(again.masterVolume->value(), 0.25f);
}

// The game's table sets levels 1, 3 and 5; a level between them (--quality) marks
// the nearest, the lower on a tie.
TEST_F(Options, TheCurrentQualityLevelIsMarked) {
    const QX_QualityOptions& table = QX_Settings::Instance()->mobileQualityOptions;
    // The cases below are worked out from exactly these levels, so a changed table stops the test
    // here.
    ASSERT_EQ(std::tuple(table.lowIndex, table.medIndex, table.highIndex), std::tuple(1, 3, 5));
    // Level 2 is one step from both 1 and 3 and goes to low; level 4 is one step from both 3 and 5
    // and goes to med. Level 0 lies below the table and takes its nearest entry, 1.
    const std::pair<int, std::string> cases[] = {{0, "low"}, {1, "low"}, {2, "low"}, {3, "med"}, {4, "med"}, {5, "high"}};
    for (const auto& [level, marked] : cases) {
        SCOPED_TRACE(level);
        // The level is set before the options open, so the mark has to come from the engine's
        // current level and not from a press.
        rt::Quality::SetLevel(*engine, level);
        EXPECT_EQ(Marked(OpenOptions()), marked);
    }
}

TEST_F(Options, PressingAQualityImageSetsItsLevel) {
    const QX_QualityOptions& table = QX_Settings::Instance()->mobileQualityOptions;
    QX_Options& o = OpenOptions();
    int changes = 0;
    const auto sub = QX_Options::OnOptionsChanged.Subscribe([&] { ++changes; });
    // Each press picks another level than the press before it, so neither the level nor the mark
    // can be left over.
    for (auto [name, level, marked] : {std::tuple{"High", table.highIndex, "high"}, std::tuple{"Low", table.lowIndex, "low"},
                                       std::tuple{"Medium", table.medIndex, "med"}}) {
        ASSERT_TRUE(rt::ClickInterfaceObject(At(std::string("Canvas/Options/Controls/") + name)));
        EXPECT_EQ(rt::Quality::level(*engine), level) << name;
        EXPECT_EQ(Marked(o), marked);
    }
    EXPECT_EQ(changes, 3);
    QX_Options::OnOptionsChanged.Unsubscribe(sub);
}

TEST_F(Options, TheWavePausePanelOffersTheSameOptions) {
    LoadScene("Level_Wave01");
    Run(0.04);
    rt::GameObject& controls = At("Canvas/Options/Controls");
    ASSERT_NE(controls.GetComponent<QX_Options>(), nullptr);
    // Found by its name in the scene and not through masterVolume, so the slider that the panel
    // really shows must be the one that is connected.
    rt::Slider* volume = controls.transform().Find("Volume")->gameObject().GetComponent<rt::Slider>();
    volume->SetValue(0.5f);
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, "MasterVolume", 1), 0.5f);
    EXPECT_FLOAT_EQ(rt::AudioListener::volume(*engine), 0.5f);
}

TEST_F(Options, CameraShakeIsOneStoredSwitchInTheGarageAndThePausePanel) {
    // What the switch under `controls` shows: "on", "off", or what is wrong with it.
    const auto state = [&](const std::string& controls) -> std::string {
        // Looked up on each call, because the same path is used for the garage's controls and for
        // those of the wave scene.
        const QX_Options& o = *At(controls).GetComponent<QX_Options>();
        rt::GameObject& on = At(controls + "/CameraShake/On");
        rt::GameObject& off = At(controls + "/CameraShake/Off");
        if (on.activeSelf() == off.activeSelf()) return "both or neither";
        if ((o.cameraShake->color == o.onColor) != on.activeSelf()) return "tint disagrees";
        return on.activeSelf() ? "on" : "off";
    };
    QX_Options& garage = OpenOptions();
    ASSERT_TRUE(garage.cameraShake);
    EXPECT_EQ(state("Canvas/Options/Controls"), "on") << "nothing stored: shake on";
    EXPECT_EQ(At("Canvas/Options/Controls/CameraShake/Label").GetComponent<rt::Text>()->text, "CAMERA SHAKE")
        << "the label comes from the localisation";
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Controls/CameraShake")));
    EXPECT_EQ(state("Canvas/Options/Controls"), "off");
    // The fallback is 1, so reading 0 proves that the press stored a value.
    EXPECT_EQ(rt::Prefs::GetInt(*engine, comfort::kCameraShake, 1), 0);
    EXPECT_FALSE(comfort::CameraShake(*engine));

    OpenPauseOptionsInWaveOne();
    EXPECT_EQ(state("Canvas/Options/Controls"), "off") << "the pause panel shows what the garage stored";
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Controls/CameraShake")));
    EXPECT_EQ(state("Canvas/Options/Controls"), "on");
    EXPECT_TRUE(comfort::CameraShake(*engine));
    EXPECT_EQ(state("Canvas/Options/Controls"), "on");
}

TEST_F(Options, CameraDistanceIsOneStoredChoiceInTheGarageAndThePausePanel) {
    // The one choice shown under `controls`, or what is wrong with it.
    const auto shown = [&](const std::string& controls) -> std::string {
        std::string out;
        // Active names are joined with "+", so a result such as "Near+Far" reveals two choices
        // shown at once.
        for (const char* name : {"Near", "Normal", "Far"})
            if (At(controls + "/CameraDistance/" + name).activeSelf()) out += out.empty() ? name : std::string("+") + name;
        return out.empty() ? "none" : out;
    };
    OpenOptions();
    EXPECT_EQ(shown("Canvas/Options/Controls"), "Normal") << "nothing stored: normal";
    EXPECT_EQ(At("Canvas/Options/Controls/CameraDistance/Label").GetComponent<rt::Text>()->text, "CAMERA");
    // A press moves on to the next choice: Normal to Far here, and from Far round to Near on the
    // pause panel below.
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Controls/CameraDistance")));
    EXPECT_EQ(shown("Canvas/Options/Controls"), "Far");
    EXPECT_EQ(comfort::GetCameraDistance(*engine), comfort::CameraDistance::Far);

    OpenPauseOptionsInWaveOne();
    EXPECT_EQ(shown("Canvas/Options/Controls"), "Far") << "the pause panel shows what the garage stored";
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Controls/CameraDistance")));
    EXPECT_EQ(shown("Canvas/Options/Controls"), "Near");
    EXPECT_EQ(rt::Prefs::GetInt(*engine, comfort::kCameraDistance, -1), int(comfort::CameraDistance::Near));
}

TEST_F(Options, EraseProgressAsksFirst) {
    QX_MainMenuManager& g = OpenGarage();
    // Gives the store a value that Keep has to leave alone and Erase has to remove.
    g.AddCoins(500);
    g.OpenMenu(g.optionsMenu.Get());
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Erase")));
    EXPECT_TRUE(Shown("Canvas/Options/Confirm"));
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Confirm/Keep")));
    EXPECT_FALSE(Shown("Canvas/Options/Confirm"));
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "Currency", 0), 500);
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Erase")));
    // Two controls are named Erase: the outer one only opens the question, the one under Confirm
    // deletes.
    ASSERT_TRUE(rt::ClickInterfaceObject(At("Canvas/Options/Confirm/Erase")));
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, "Currency"));
    Run(0.1);
    // The manager is fetched again instead of using g, since the garage has started over during
    // the frames just run.
    EXPECT_FALSE(QX_MainMenuManager::Instance(*engine)->optionsMenu->activeSelf()) << "the garage starts over";
}

}  // namespace
}  // namespace menu::test
