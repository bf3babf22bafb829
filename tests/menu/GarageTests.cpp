/*
 * Checks the garage by calling its manager directly or by driving the interface system, then
 * reading back the prefs store, the shown objects and their labels. Where a test needs a different
 * vehicle table or a stored index, it sets it before OpenGarage, so that the garage starts with
 * it. The expectations rest on the order of the vehicle table: entry 0 is the free vehicle that is
 * owned at once, and entry 1 has to be bought. Effects that show only over time, such as the
 * balance, the stat bars, the toast and scene reloads, need a Run before they are read.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

// Buy and play take turns in the bar: buy shows for a vehicle not owned, play for an owned one, so
// the tests read ownership off this pair.
constexpr const char* kBuy = "Canvas/VehicleSelect/Bar/Buy";
constexpr const char* kPlay = "Canvas/VehicleSelect/Bar/Next Wave";
constexpr const char* kToastTitle = "Canvas/Toast/Root/Title";
constexpr const char* kToastText = "Canvas/Toast/Root/Description";

using Garage = GarageTest;

// Returns the table itself by reference, so a price written or an entry cut here is what the
// garage works with.
auto& Vehicles() { return QX_PlayerVehicles::Instance()->playerVehicles; }

TEST_F(Garage, AFreshGarageShowsTheFreeVehicleOwnedAndSelected) {
    QX_MainMenuManager& g = OpenGarage();
    // One copy for each table entry, at the same index; the checks below use one index for both
    // lists.
    ASSERT_EQ(g.instantiatedPlayerVehicles.size(), Vehicles().size());
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 0);
    EXPECT_TRUE(g.instantiatedPlayerVehicles[0]->activeSelf());
    for (size_t i = 1; i < g.instantiatedPlayerVehicles.size(); ++i)
        EXPECT_FALSE(g.instantiatedPlayerVehicles[i]->activeSelf()) << "only the shown copy is visible";
    EXPECT_EQ(rt::Prefs::GetInt(*engine, QX_MainMenuManager::VehicleOwnedKey(0), 0), 1) << "free vehicles are owned when shown";
    EXPECT_FALSE(Shown(kBuy));
    EXPECT_TRUE(Shown(kPlay));
    EXPECT_EQ(LabelOf(kPlay), "Play\nWave 1");
    EXPECT_TRUE(g.selectWaveButton->interactable);
    EXPECT_EQ(rt::VehicleController::activePlayerVehicle(),
              g.instantiatedPlayerVehicles[0]->GetComponent<rt::VehicleController>());
    EXPECT_EQ(g.currencyText->text, "0");
    // The coins are added without going through the manager, so the label can only catch up when a
    // frame runs.
    QX_API::AddCurrency(25);
    Run(0.02);
    EXPECT_EQ(g.currencyText->text, "25") << "the balance is shown every frame";
}

TEST_F(Garage, PriceZeroOrUnlockedIsOwnedOnFirstShow) {
    // Entries 1 and 2 are written next, so a shorter table has to stop the test here.
    ASSERT_GE(Vehicles().size(), 3u);
    Vehicles()[1].price = 0;
    Vehicles()[2].unlocked = true;
    QX_MainMenuManager& g = OpenGarage();
    // The garage opens on vehicle 0 and each pass moves one on, to 1 and then 2, so each key is
    // looked at just before and just after its vehicle is first shown.
    for (int i : {1, 2}) {
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, QX_MainMenuManager::VehicleOwnedKey(i))) << "written when shown, not before";
        g.SelectNext();
        EXPECT_EQ(g.selectedPlayerVehicleIndex, i);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, QX_MainMenuManager::VehicleOwnedKey(i), 0), 1);
        EXPECT_FALSE(Shown(kBuy));
    }
}

TEST_F(Garage, BrowsingWrapsBothWaysAndDoesNotChangeTheSelection) {
    QX_MainMenuManager& g = OpenGarage();
    const int last = int(Vehicles().size()) - 1;
    // From index 0 a step back goes to the last entry, and the step forward after it comes round
    // to 0 again.
    g.SelectPrevious();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, last);
    g.SelectNext();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 0);
    g.SelectNext();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 1);
    EXPECT_TRUE(g.instantiatedPlayerVehicles[1]->activeSelf());
    EXPECT_FALSE(g.instantiatedPlayerVehicles[0]->activeSelf());
    EXPECT_EQ(g.playerVehicle.Get(), g.instantiatedPlayerVehicles[1]->GetComponent<QX_PlayerManager>());
    // Not owned: the buy control with the price, no play, no wave list.
    EXPECT_TRUE(Shown(kBuy));
    EXPECT_FALSE(Shown(kPlay));
    EXPECT_TRUE(g.selectWaveButton->interactable) << "the wave list opens for any vehicle";
    EXPECT_EQ(LabelOf(kBuy), "BUY FOR\n" + std::to_string(Vehicles()[1].price));
    // The default of -1 tells a key that was never written from a stored index of 0.
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", -1), -1) << "browsing alone stores nothing";
    // Back to vehicle 0, which is owned, so that SelectVehicle stores 0. The step to vehicle 1
    // after it must leave that 0 in the store.
    g.SelectPrevious();
    g.SelectVehicle();
    g.SelectNext();
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", -1), 0) << "the last vehicle SelectVehicle ran for";
}

// Each vehicle shows its name, its line and its stats; one still to buy shows
// what it changes against the vehicle the player drives, and none once bought.
TEST_F(Garage, TheShownVehicleTellsItsNameStatsAndWhatBuyingItChanges) {
    QX_MainMenuManager& g = OpenGarage();
    // The loop below reads through all five references, so one the scene leaves unset ends the
    // test here instead of crashing it.
    ASSERT_TRUE(g.vehicleName && g.vehicleLine && g.hpValue && g.armorValue && g.attackValue);
    // The expected numbers come from the vehicle copies themselves, in the order hp, armor,
    // damage.
    auto stats = [&](int i) {
        const QX_PlayerManager& p = *g.instantiatedPlayerVehicles[size_t(i)]->GetComponent<QX_PlayerManager>();
        // Shown as the nearest whole number, as the garage rounds it (a stat may be 37.5).
        return std::array{int(std::lround(p.hp)), int(std::lround(p.armor)), int(std::lround(p.damage))};
    };
    // With 50 as the driven vehicle's value, 60 reads "60 +10" and 40 reads "40 -10": only the
    // plus is added by hand, as the minus comes with the number. Equal values, or no comparison,
    // give the number alone.
    auto expected = [](int value, int was, bool compare) {
        if (!compare || value == was) return std::to_string(value);
        return std::to_string(value) + (value > was ? " +" : " ") + std::to_string(value - was);
    };
    for (int i = 0; i < int(Vehicles().size()); ++i) {
        SCOPED_TRACE(Vehicles()[size_t(i)].displayName);
        EXPECT_FALSE(g.vehicleName->text.empty());
        EXPECT_EQ(g.vehicleName->text, Vehicles()[size_t(i)].displayName);
        EXPECT_EQ(g.vehicleLine->text, Vehicles()[size_t(i)].description);
        // Vehicle 0 stays the driven one through the whole loop, since browsing selects nothing,
        // so every difference is taken against it.
        const auto now = stats(i), driven = stats(0);
        const bool compare = i != 0;  // the others are still to buy
        // The same order as stats(), so that one index pairs a label with its number.
        const std::array texts{g.hpValue.Get(), g.armorValue.Get(), g.attackValue.Get()};
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(texts[s]->text, expected(now[s], driven[s], compare)) << "stat " << s;
            if (compare && now[s] > driven[s]) {
                EXPECT_GT(texts[s]->color.g, texts[s]->color.r) << "a gain reads green";
            }
            if (compare && now[s] < driven[s]) {
                EXPECT_GT(texts[s]->color.r, texts[s]->color.g) << "a loss reads red";
            }
        }
        // After the last vehicle this wraps to 0. The loop therefore ends where it began, and the
        // single step after it lands on vehicle 1, the one whose price was just added.
        g.SelectNext();
    }
    // Bought, the vehicle is the player's: its stats stand alone.
    QX_API::AddCurrency(Vehicles()[1].price);
    g.SelectNext();
    g.BuyVehicle();
    EXPECT_EQ(g.hpValue->text, std::to_string(stats(1)[0]));
}

TEST_F(Garage, OneVehicleTableShowsTheSameVehicleEitherWay) {
    Vehicles().resize(1);
    QX_MainMenuManager& g = OpenGarage();
    g.SelectNext();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 0);
    g.SelectPrevious();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 0);
    // The only copy is both the vehicle left and the vehicle arrived at, so hiding the old one
    // must not leave it hidden.
    EXPECT_TRUE(g.instantiatedPlayerVehicles[0]->activeSelf());
}

TEST_F(Garage, AStoredIndexOutsideTheTableShowsTheFirstVehicle) {
    // Stored before the garage opens, as its start is where the index is taken up; used unchecked,
    // it would reach past the table.
    rt::Prefs::SetInt(*engine, "SelectedPlayerVehicleIndex", 7);
    QX_MainMenuManager& g = OpenGarage();
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 0);
    EXPECT_TRUE(g.instantiatedPlayerVehicles[0]->activeSelf());
}

TEST_F(Garage, BuyingTakesThePriceOrSaysHowManyCoinsAreMissing) {
    struct Case {
        int coinsBelowPrice;  // the balance is the price minus this
        bool bought;
        std::string description;
    };
    // A balance equal to the price buys, 50 below it is refused and 30 above it buys. The
    // refusal's text has to name the exact gap.
    for (const Case& c : {Case{0, true, "You have purchased this vehicle!"},
                          Case{50, false, "You have to earn 50 more coins to buy this vehicle!"},
                          Case{-30, true, "You have purchased this vehicle!"}}) {
        SCOPED_TRACE(c.coinsBelowPrice);
        // The cases share one engine. Without this, vehicle 1 would still be owned from the first
        // case and the refusal could not be tested. The balance is set further down, after the
        // store is emptied.
        rt::Prefs::DeleteAll(*engine);
        QX_MainMenuManager& g = OpenGarage();
        g.SelectNext();
        const int price = Vehicles()[1].price;
        rt::Prefs::SetInt(*engine, "Currency", price - c.coinsBelowPrice);
        g.BuyVehicle();
        EXPECT_EQ(At(kToastText).GetComponent<rt::Text>()->text, c.description);
        EXPECT_EQ(At(kToastTitle).GetComponent<rt::Text>()->text, c.bought ? "New Vehicle Purchased" : "Not Enough Coins");
        EXPECT_EQ(rt::Prefs::GetInt(*engine, QX_MainMenuManager::VehicleOwnedKey(1), 0), c.bought ? 1 : 0);
        // A purchase takes just the price: with -30 the balance was price + 30, and 30 is left. A
        // refusal leaves the balance as it was.
        EXPECT_EQ(QX_API::GetCurrency(), c.bought ? -c.coinsBelowPrice : price - c.coinsBelowPrice);
        EXPECT_EQ(Shown(kBuy), !c.bought);
        EXPECT_EQ(Shown(kPlay), c.bought);
    }
}

TEST_F(Garage, OpenMenuSwitchesPanelsAndClosesAnOpenOne) {
    QX_MainMenuManager& g = OpenGarage();
    g.OpenMenu(g.optionsMenu.Get());
    EXPECT_TRUE(g.optionsMenu->activeSelf());
    g.OpenMenu(g.creditsMenu.Get());
    EXPECT_TRUE(g.creditsMenu->activeSelf());
    EXPECT_FALSE(g.optionsMenu->activeSelf()) << "opening one panel hides the others";
    // The same call on the panel that is already open works as a toggle, and it does not bring
    // back the options that the credits replaced.
    g.OpenMenu(g.creditsMenu.Get());
    EXPECT_FALSE(g.creditsMenu->activeSelf()) << "an open panel only closes";
    EXPECT_FALSE(g.optionsMenu->activeSelf());
    EXPECT_TRUE(g.vehicleSelectMenu->activeSelf()) << "the vehicle selection is never switched";
}

// The purchase's toast goes when the player opens the weapon shop at once: it
// would cover the shop's title and its close control.
TEST_F(Garage, APanelOpenedOverThePurchaseToastPutsTheToastAway) {
    QX_MainMenuManager& g = OpenGarage();
    g.SelectNext();
    rt::Prefs::SetInt(*engine, "Currency", Vehicles()[1].price);
    g.BuyVehicle();
    Run(0.1);
    // The toast has to be up before the shop opens, or the checks that it is gone would prove
    // nothing.
    ASSERT_TRUE(Shown("Canvas/Toast/Root"));
    g.OpenMenu(g.weaponShopMenu.Get());
    Run(0.1);
    EXPECT_TRUE(g.weaponShopMenu->activeSelf());
    EXPECT_FALSE(Shown("Canvas/Toast/Root")) << "the toast stays over the shop";
    // Three more seconds give any timing left over from the toast the chance to show it again.
    Run(3);
    EXPECT_FALSE(Shown("Canvas/Toast/Root")) << "a put-away toast came back";
}

TEST_F(Garage, StatBarsFollowTheShownVehicle) {
    QX_MainMenuManager& g = OpenGarage();
    g.SelectNext();
    // The bars move to a new value over several frames, so they get time to settle before they are
    // compared.
    Run(5);
    const QX_PlayerManager& shown = *g.playerVehicle;
    // A bar holds the stat divided by 100 and cut to 0..1: 37.5 gives 0.375, and 100 or more fills
    // it. The tolerance of 0.01 is one point of the stat.
    EXPECT_NEAR(g.hpSlider->value(), std::clamp(shown.hp / 100, 0.f, 1.f), 0.01);
    EXPECT_NEAR(g.armorSlider->value(), std::clamp(shown.armor / 100, 0.f, 1.f), 0.01);
    EXPECT_NEAR(g.attackSlider->value(), std::clamp(shown.damage / 100, 0.f, 1.f), 0.01);
}

TEST_F(Garage, CreationRestoresTimeScaleSoundAndVolume) {
    // Time stopped and sound paused, as a paused game could leave them. Both are set before the
    // garage opens, so its start has something to undo.
    engine->time().SetScale(0);
    rt::AudioListener::SetPause(*engine, true);
    rt::Prefs::SetFloat(*engine, "MasterVolume", 0.25f);
    OpenGarage();
    EXPECT_EQ(engine->time().timeScale, QX_Settings::Instance()->timeScale);
    EXPECT_FALSE(rt::AudioListener::pause(*engine));
    EXPECT_FLOAT_EQ(rt::AudioListener::volume(*engine), 0.25f);
}

TEST_F(Garage, MaintenanceOperationsChangeTheStoreAndReload) {
    QX_MainMenuManager& g = OpenGarage();
    g.AddCoins(300);
    EXPECT_EQ(QX_API::GetCurrency(), 300);
    g.UnlockAllLevels();
    // The operation loads the scene again, which takes frames to happen. The manager is then a new
    // object, so it is fetched again, and of g only the address is still used.
    Run(0.1);
    QX_MainMenuManager& reloaded = *QX_MainMenuManager::Instance(*engine);
    EXPECT_NE(&reloaded, &g);
    EXPECT_TRUE(QX_API::AllWavesCleared());
    // Wave objects that are switched off are passed over, since the player cannot see them and
    // their lock mark tells nothing.
    for (const auto& line : reloaded.waveButton.lines)
        for (rt::Transform* wave : line->transform().children())
            if (wave->gameObject().activeSelf()) {
                EXPECT_FALSE(wave->Find("Locked")->gameObject().activeSelf()) << wave->gameObject().name;
            }
    reloaded.DeleteAll();
    Run(0.1);
    EXPECT_EQ(QX_API::GetCurrency(), 0);
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 0);
    EXPECT_NE(QX_MainMenuManager::Instance(*engine), &reloaded) << "the scene starts over";
}


TEST_F(GarageTest, KeysControllerAndTouchReachTheControls) {
    QX_MainMenuManager& g = OpenGarage();
    rt::UiSystem& ui = *engine->GetSystem<rt::UiSystem>();
    // Being selected and being reachable are separate: the play control holds the selection from
    // the start, but cannot be reached while the splash covers it.
    EXPECT_EQ(ui.selected(), g.nextWaveButton.Get()) << "the play control is selected when the garage shows";
    // Behind the start-up splash nothing is reached; once it has gone the keys work.
    EXPECT_FALSE(ui.IsReachable(*g.nextWaveButton));
    // Three seconds outlast the splash. The moves after it start from the play control, so the
    // targets expected below follow from how the bar is laid out.
    Run(3);
    ui.Navigate(rt::UiSystem::Direction::Right);
    EXPECT_EQ(ui.selected(), At("Canvas/VehicleSelect/Bar/Select").GetComponent<rt::Button>());
    ui.Navigate(rt::UiSystem::Direction::Down);
    EXPECT_EQ(ui.selected(), At("Canvas/VehicleSelect/Bar/Weapons").GetComponent<rt::Button>());
    ui.Submit();  // Enter or the controller's A
    EXPECT_TRUE(Shown("Canvas/WeaponShop"));
    EXPECT_EQ(ui.selected(), At("Canvas/WeaponShop/Close").GetComponent<rt::Button>()) << "the shop selects its close";
    // This presses the shop's close control, only because opening the shop moved the selection
    // there.
    ui.Submit();
    EXPECT_FALSE(Shown("Canvas/WeaponShop"));

    // A finger on the next control browses.
    const auto next = ui.ScreenRect(At("Canvas/VehicleSelect/Next"));
    // A control that is not shown has no rect, so this is checked before its center is used.
    ASSERT_TRUE(next);
    ui.PointerDown(next->center(), 1);
    EXPECT_TRUE(ui.PointerUp(next->center(), 1));
    EXPECT_EQ(g.selectedPlayerVehicleIndex, 1);
}


// The promotion slots sit in the strip along the left edge; whatever the garage
// shows, its controls stay clear of them, at every screen shape.
TEST_F(GarageTest, ControlsStayClearOfThePromotionSlotsAtEveryScreenShape) {
    QX_MainMenuManager& g = OpenGarage();
    rt::UiSystem& ui = *engine->GetSystem<rt::UiSystem>();
    std::vector<rt::GameObject*> slots;
    for (rt::Transform* t : Find("PromoCanvas")->transform().children()) slots.push_back(&t->gameObject());
    // If no slots were found, the loops below would compare nothing and pass.
    ASSERT_EQ(slots.size(), 5u);
    // The comparisons are strict, so rects that only share an edge do not overlap: one ending at x
    // = 10 and one starting at 10 are clear of each other.
    auto overlap = [](const rt::ui::Rect& a, const rt::ui::Rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    const rt::Vec2 shapes[] = {{1280, 720}, {1920, 1080}, {2560, 1080}, {2400, 1080}, {1024, 768}, {800, 800},
                               {720, 1280}, {1080, 2340}, {768, 1024}, {640, 360}, {480, 854}};
    for (const rt::Vec2 shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.x << " x " << shape.y);
        // Size and orientation change together, so that the layout never sees a portrait size with
        // a landscape setting. The square 800 x 800 counts as landscape, as its height is not
        // greater than its width.
        ui.SetScreenSize(shape);
        engine->application().orientation =
            shape.y > shape.x ? rt::ScreenOrientation::Portrait : rt::ScreenOrientation::LandscapeLeft;
        for (bool buying : {false, true}) {
            // The index is written directly and SpawnPlayer applies it. Vehicle 0 brings up the
            // play control and vehicle 1 the buy control, so both forms of the bar are measured at
            // each shape.
            g.selectedPlayerVehicleIndex = buying ? 1 : 0;
            g.SpawnPlayer();
            for (const rt::ui::Node& node : ui.Layout()) {
                // Only what a player can press matters here. The promotion canvas's own controls
                // are left out, as they would be found covering their own slots.
                if (!node.object->GetComponent<rt::Selectable>() || node.object->Path().starts_with("PromoCanvas")) continue;
                for (rt::GameObject* s : slots) {
                    const auto r = ui.ScreenRect(*s);
                    ASSERT_TRUE(r);
                    EXPECT_FALSE(overlap(node.screen, *r)) << node.object->Path() << " covers " << s->name;
                }
            }
        }
    }
}

// The manager that runs the rewarded countdown comes with the garage and outlives
// it; the wave-over panel, where the rewarded offer is, shows the count.
TEST_F(GarageTest, TheRewardedCountdownShowsOnTheWaveOverPanel) {
    OpenGarage();
    // This pointer is used again after the next scene has loaded, which works only because the
    // manager outlives the garage.
    MainRemoteManager* mrm = MainRemoteManager::MRM.Get();
    ASSERT_NE(mrm, nullptr);
    LoadScene("Level_Wave01");
    Run(0.1);
    // Ending the wave is what brings up the wave-over panel, which the checks below need to be
    // open.
    QX_GamePlayManager::Instance(*engine)->FinishGame(true);
    Run(0.1);
    ASSERT_TRUE(Shown("Canvas/WaveOver"));
    EXPECT_FALSE(Shown("Canvas/WaveOver/RewardCountDown/Caption")) << "no countdown yet, no caption";
    // 125 seconds are 02:05. One second later 124 are left, shown as 02:04 (2 x 60 + 4), and after
    // one more second 02:03.
    mrm->AdmobShowBetweenAds = 125;
    mrm->ResetCountDownRewardAds();  // what closing a rewarded ad does
    // The extra 0.05 keeps both readings, at 1.05 and 2.05 seconds, just past a full second, so a
    // frame more or less does not change the text.
    Run(1.05);
    EXPECT_EQ(At("Canvas/WaveOver/RewardCountDown/Count").GetComponent<rt::Text>()->text, "02:04");
    EXPECT_TRUE(Shown("Canvas/WaveOver/RewardCountDown/Caption"));
    Run(1);
    EXPECT_EQ(At("Canvas/WaveOver/RewardCountDown/Count").GetComponent<rt::Text>()->text, "02:03");
    // Below the offer and on the screen, in landscape and in portrait.
    rt::UiSystem& ui = *engine->GetSystem<rt::UiSystem>();
    for (const rt::Vec2 shape : {rt::Vec2(1280, 720), rt::Vec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << shape.x << " x " << shape.y);
        ui.SetScreenSize(shape);
        engine->application().orientation =
            shape.x > shape.y ? rt::ScreenOrientation::LandscapeLeft : rt::ScreenOrientation::Portrait;
        // The rects are asked for again at each shape, since they move with the screen size.
        const auto count = ui.ScreenRect(At("Canvas/WaveOver/RewardCountDown"));
        const auto offer = ui.ScreenRect(At("Canvas/WaveOver/DoubleCoins"));
        ASSERT_TRUE(count && offer);
        // y grows downwards, so the count lies below the offer when its top edge is at or past the
        // offer's bottom edge.
        EXPECT_GE(count->min.y, offer->max.y);
        EXPECT_LE(count->max.y, shape.y);
        EXPECT_GE(count->min.x, 0);
        EXPECT_LE(count->max.x, shape.x);
    }
}

}  // namespace
}  // namespace menu::test
