/*
 * Checks two parts of the garage: the list from which a wave is picked and loaded, and the shop
 * that sells, detaches and repairs weapons. What the garage reads on opening, such as the wave
 * table, the loadout and the stored wear, is put in place before OpenGarage. A test then clicks a
 * control or calls the manager, and reads the outcome from the store, the labels and the active
 * flags. The wave tests may go on running frames until the picked scene has replaced the garage.
 * The shop tests give the first vehicle a loadout of their own, so prices and wear are known
 * numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Waves.h"
#include "game/weapons/QX_Weapons.h"
#include "menu/CampaignShop.h"
#include "platform/localise/Localisation.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Text.h"
#include "tests/menu/GarageTest.h"
#include "tests/platform/runtime/services/StoreLock.h"

namespace menu::test {
namespace {

using WaveList = GarageTest;

// A reference to the shared table, so a resize through it is what the next garage to open will
// see.
auto& Waves() { return QX_Waves::Instance()->wave; }

// The wave copies of each row of the list, in order.
std::vector<std::vector<rt::GameObject*>> Rows(QX_MainMenuManager& g) {
    std::vector<std::vector<rt::GameObject*>> rows;
    for (const auto& line : g.waveButton.lines) {
        rows.emplace_back();
        // The hidden template can sit among the copies; it stands for no wave and is left out.
        for (rt::Transform* t : line->transform().children())
            if (&t->gameObject() != g.waveButton.content.Get()) rows.back().push_back(&t->gameObject());
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Only empty rows at the end have been dropped. An empty row before a filled one stays and
    // shows up as a size of 0.
    return rows;
}

// Locked and Play are separate children of a wave copy, so a test has to ask for both: a copy that
// shows both or neither could pass one check alone.
bool Locked(rt::GameObject& wave) { return wave.transform().Find("Locked")->gameObject().activeSelf(); }
bool Playable(rt::GameObject& wave) { return wave.transform().Find("Play")->gameObject().activeSelf(); }

// Seven waves to a row, one row for each arena; a longer table gets longer rows.
TEST_F(WaveList, SevenWavesToARowUntilTheRowsAreFull) {
    struct Case {
        size_t waves;
        std::vector<size_t> rows;
    };
    // The sizes fit a row length of 7 or a third of the waves rounded up, whichever is larger. For
    // 25 waves a third is 8.33, so rows hold 9 and the last one gets 25 - 18 = 7; for 10 waves the
    // length stays 7 and 3 are left over.
    for (const Case& c : {Case{21, {7, 7, 7}}, Case{10, {7, 3}}, Case{25, {9, 9, 7}}, Case{31, {11, 11, 9}}}) {
        SCOPED_TRACE(c.waves);
        // The table is resized from case to case, so going from 10 to 25 adds fifteen copies of
        // the tenth wave. The labels are numbered by position, so the copies still get names of
        // their own.
        const auto last = Waves().back();
        Waves().resize(c.waves, last);
        QX_MainMenuManager& g = OpenGarage();
        std::vector<size_t> sizes;
        // Runs on across the rows without a reset, which also checks that the waves are laid out
        // row after row.
        int number = 1;
        for (const auto& row : Rows(g)) {
            sizes.push_back(row.size());
            for (rt::GameObject* wave : row)
                EXPECT_EQ(wave->transform().Find("Name")->gameObject().GetComponent<rt::Text>()->text,
                          "Wave " + std::to_string(number++));
        }
        EXPECT_EQ(sizes, c.rows);
        EXPECT_FALSE(g.waveButton.content->activeSelf()) << "the template itself is hidden";
    }
}

TEST_F(WaveList, WavesUpToTheNextArePlayableTheRestLocked) {
    // The stored index itself is playable: with 0 only the first wave is open, with 3 the first
    // four are.
    for (int next : {0, 3}) {
        SCOPED_TRACE(next);
        rt::Prefs::SetInt(*engine, "NextWaveIndex", next);
        QX_MainMenuManager& g = OpenGarage();
        int i = 0;
        for (const auto& row : Rows(g))
            for (rt::GameObject* wave : row) {
                EXPECT_EQ(Playable(*wave), i <= next) << i;
                EXPECT_EQ(Locked(*wave), i > next) << i;
                ++i;
            }
        // Without this count an empty list would pass, since the loop would have checked nothing.
        EXPECT_EQ(i, int(Waves().size()));
    }
}

// Runs until the garage's wave load has replaced it; returns the loaded scene's name.
std::string FinishLoad(GarageTest& t, std::vector<float>* progress = nullptr) {
    rt::Engine& engine = rt::Engine::Current();
    QX_MainMenuManager* g = QX_MainMenuManager::Instance(engine);
    // The garage has build index 0, so the first other active scene ends the loop. The limit is
    // 500 frames of 0.02, or 10 seconds of game time; a load that never finishes returns the
    // garage's own name, and the caller's comparison fails.
    for (int frame = 0; frame < 500 && engine.scenes().GetActiveScene().buildIndex() == 0; ++frame) {
        // Read before the frame is run, while the garage is still the active scene, so the manager
        // is not touched once the scene has changed.
        if (progress && g) progress->push_back(g->loadingBar->value());
        engine.Frame(0.02);
    }
    (void)t;
    return engine.scenes().GetActiveScene().name();
}

TEST_F(WaveList, PickingAWaveLoadsTheWaveThatIsPlayed) {
    // Indexes count from 0 and scene names from 1. A pick of 4 with a next index of 1 is stored as
    // 1 and loads Level_Wave02; a pick of 2 with a next index of 6 is below the cap and stays 2.
    struct Case {
        int next, picked;
        std::string scene;
        int stored;
    };
    // The store caps a pick beyond the next unlocked wave; the scene loaded follows.
    for (const Case& c : {Case{4, 4, "Level_Wave05", 4}, Case{1, 4, "Level_Wave02", 1}, Case{6, 2, "Level_Wave03", 2}}) {
        SCOPED_TRACE(c.picked);
        rt::Prefs::SetInt(*engine, "NextWaveIndex", c.next);
        QX_MainMenuManager& g = OpenGarage();
        // The first two cases both pick 4, so without clearing, the first case's message would
        // satisfy the second case's check.
        log.Clear();
        g.SelectWave(c.picked);
        // The log names the wave as picked, before the cap: the second case logs 4 but stores 1.
        EXPECT_TRUE(log.Contains("Selected Wave " + std::to_string(c.picked)));
        EXPECT_TRUE(g.loadingMenu->activeSelf());
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedWaveIndex", -1), c.stored);
        EXPECT_EQ(FinishLoad(*this), c.scene);
    }
}

TEST_F(WaveList, ClickingAWaveCopyPlaysThatWave) {
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 2);
    QX_MainMenuManager& g = OpenGarage();
    g.OpenMenu(g.sceneSelectMenu.Get());
    // Index 1 is the copy labelled "Wave 2". Clicking it and not the first shows that each copy
    // passes on its own index.
    rt::GameObject* second = Rows(g).at(0).at(1);
    ASSERT_TRUE(rt::ClickInterfaceObject(second->transform().Find("Play")->gameObject()));
    EXPECT_TRUE(log.Contains("Selected Wave 1"));
    EXPECT_EQ(FinishLoad(*this), "Level_Wave02");
}

TEST_F(WaveList, NextWaveAfterTheLastIsTheLastAgainBehindARealProgressBar) {
    const int n = int(Waves().size());
    // One past the last valid index. The label and the stored selection must both come back to the
    // last wave, shown as n and stored as n - 1.
    rt::Prefs::SetInt(*engine, "NextWaveIndex", n);  // every wave won
    QX_MainMenuManager& g = OpenGarage();
    EXPECT_EQ(g.nextWaveButton->GetComponentInChildren<rt::Text>(true)->text, "Play\nWave " + std::to_string(n));
    g.OpenNextWave();
    EXPECT_TRUE(g.loadingMenu->activeSelf());
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedWaveIndex", -1), n - 1);
    std::vector<float> progress;
    EXPECT_EQ(FinishLoad(*this, &progress), Waves().back().sceneName);
    // Both ends are excluded, so a bar that jumps from empty to full without a step between them
    // fails.
    const bool between = std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; });
    EXPECT_TRUE(between) << "the bar shows the load's progress while it runs";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

}  // namespace
}  // namespace menu::test

namespace menu::test {
namespace {

constexpr const char* kToastTitle = "Canvas/Toast/Root/Title";
constexpr const char* kToastText = "Canvas/Toast/Root/Description";

// The garage with weapon kinds on the free vehicle (no mount points: the shop only
// needs the kinds, their ownership and their wear).
class Shop : public GarageTest {
protected:
    // With the default of 100 hit points, a wear value in these tests is also a percentage.
    struct Kind {
        std::string name;
        int price;
        float maxHP = 100;
    };
    QX_MainMenuManager& OpenShop(const std::vector<Kind>& kinds) {
        // The loadout is written to the vehicle table's entry before the garage opens, so that the
        // garage builds its shown vehicle and the shop's rows from these kinds.
        rt::GameObject& vehicle = QX_PlayerVehicles::Instance()->playerVehicles.at(0).vehicle->gameObject();
        vehicleName = vehicle.name;
        QX_Weapons* loadout = vehicle.GetComponent<QX_Weapons>();
        if (!loadout) loadout = vehicle.AddComponent<QX_Weapons>();
        loadout->weapons.clear();
        for (const Kind& k : kinds) {
            QX_WeaponData w;
            w.weaponName = k.name;
            w.weaponPrice = k.price;
            w.weaponMaxHP = k.maxHP;
            loadout->weapons.push_back(w);
        }
        QX_MainMenuManager& g = OpenGarage();
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(rt::ClickInterfaceObject(At("Canvas/VehicleSelect/Bar/Weapons")));
        EXPECT_TRUE(Shown("Canvas/WeaponShop"));
        return g;
    }
    // Usable only after OpenShop has set vehicleName. Tests that store wear before the shop opens
    // spell the whole key out instead.
    std::string Key(const std::string& weapon) const { return vehicleName + "_" + weapon; }
    // Indexes count from 0 and the scene's rows from 1: Row(0, "Buy") gives
    // "Canvas/WeaponShop/Rows/Row1/Buy". Without a child the path is that of the row itself.
    static std::string Row(int i, const std::string& child = "") {
        return "Canvas/WeaponShop/Rows/Row" + std::to_string(i + 1) + (child.empty() ? "" : "/" + child);
    }
    std::string vehicleName;
};

TEST_F(Shop, OneRowPerWeaponOfTheShownVehicle) {
    // The second vehicle is one without a loadout: the plain test car.
    rt::GameObject& plain = engine->templates().Get("Vehicle_Test");
    ASSERT_EQ(plain.GetComponent<QX_Weapons>(), nullptr);
    // The table holds QX_PlayerManager components, so the plain car needs one before it can be
    // listed.
    QX_PlayerVehicles::Instance()->playerVehicles.at(1).vehicle = plain.AddComponent<QX_PlayerManager>();
    QX_MainMenuManager& g = OpenShop({{"Spikes", 300}, {"Saw", 800}, {"Flamer", 2500}});
    // Goes one row past the three weapons, so a row left visible without a weapon is caught.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(Row(i)), i < 3) << i;
    // The shop's titles and pictures are the garage's, by weapon name; a weapon it
    // has none for keeps its own name and shows no picture.
    EXPECT_EQ(At(Row(0, "Name")).GetComponent<rt::Text>()->text, "SPIKES");
    EXPECT_EQ(At(Row(1, "Name")).GetComponent<rt::Text>()->text, "Saw");
    EXPECT_TRUE(Shown(Row(0, "Icon")));
    EXPECT_EQ(At(Row(0, "Icon")).GetComponent<rt::Image>()->picture, "ui/weapon-spikes.png");
    EXPECT_FALSE(Shown(Row(1, "Icon")));
    EXPECT_EQ(LabelOf(Row(2, "Buy")), "BUY 2500");
    EXPECT_EQ(LabelOf(Row(1, "Repair")), "REPAIR 0");
    EXPECT_TRUE(Shown(Row(0, "Buy")));
    EXPECT_FALSE(Shown(Row(0, "Detach")));
    EXPECT_FALSE(Shown(Row(0, "Repair")));
    // Each row says what one hit does, where it reaches and whether the weapon hits
    // only on the move.
    QX_Weapons& loadout = *g.playerVehicle->GetComponent<QX_Weapons>();
    // The fraction tells rounding from cutting off: the label must read 18, not 17.
    loadout.weapons[1].damage = 17.6f;
    loadout.weapons[1].damageOnMove = false;
    // The fields were changed directly on the loadout, so the rows have to be refreshed before
    // their labels are read.
    g.CheckButtons();
    EXPECT_EQ(At(Row(0, "Info")).GetComponent<rt::Text>()->text, "10 dmg \u00b7 front \u00b7 on the move");
    EXPECT_EQ(At(Row(1, "Info")).GetComponent<rt::Text>()->text, "18 dmg \u00b7 even parked");
    g.SelectNext();  // a vehicle without a loadout
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(Row(i))) << i;
    EXPECT_EQ(LabelOf("Canvas/VehicleSelect/Bar/Next Wave"), "Play\nWave 1") << "the play label is still set";
}

TEST_F(Shop, WearShowsInTheBarItsColourTheRepairButtonAndCost) {
    struct Case {
        float wear;
        int price;
        float t;  // share of the bar's own colour
        bool repair;
        int cost;
    };
    const rt::Color red{1, 0, 0, 1};
    // The cost is the price times the worn share, with the share capped at 1: wear 70 at price
    // 1000 costs 700, and wear 120 at price 450 costs the full 450. At wear 50 the label already
    // says 150 while the button is still hidden, so the label is kept up to date either way.
    for (const Case& c : {Case{0, 300, 1, false, 0}, Case{50, 300, 0.5f, false, 150}, Case{70, 1000, 0.3f, true, 700},
                          Case{120, 450, 0, true, 450}}) {
        SCOPED_TRACE(c.wear);
        // The last garage's vehicles store their wear as they go: gone before the store is set.
        engine->scenes().LoadSceneFromJson("Empty", rt::Json{{"objects", rt::Json::array()}}, "test");
        rt::Prefs::DeleteAll(*engine);
        rt::Prefs::SetFloat(*engine, "Vehicle_Scout_Spikes_Damage", c.wear);
        OpenShop({{"Spikes", c.price}});
        // The wear was stored under a key that spells out this vehicle's name; with another
        // vehicle the shop would not read it.
        ASSERT_EQ(vehicleName, "Vehicle_Scout");
        rt::Slider& bar = *At(Row(0, "Durability")).GetComponent<rt::Slider>();
        // Wear beyond the hit points leaves the bar at 0: 100 - 120 would be -20.
        EXPECT_FLOAT_EQ(bar.value(), std::max(0.f, 100 - c.wear));
        const rt::Color own{0.35f, 0.82f, 0.3f, 1};
        const rt::Color shown = bar.targetGraphic->color;
        // The colour moves in a straight line from red to the bar's own as the weapon gets
        // healthier. At half wear, red is 1 + (0.35 - 1) * 0.5 = 0.675.
        EXPECT_NEAR(shown.r, red.r + (own.r - red.r) * c.t, 1e-4);
        EXPECT_NEAR(shown.g, red.g + (own.g - red.g) * c.t, 1e-4);
        EXPECT_NEAR(shown.b, red.b + (own.b - red.b) * c.t, 1e-4);
        EXPECT_EQ(Shown(Row(0, "Repair")), c.repair);
        EXPECT_EQ(LabelOf(Row(0, "Repair")), "REPAIR " + std::to_string(c.cost));
    }
}

TEST_F(Shop, BuyingAWeaponTakesItsPriceOrSaysWhatIsMissing) {
    QX_MainMenuManager& g = OpenShop({{"Spikes", 200}, {"Saw", 500}});
    // Set after the shop has opened, so the purchase has to read the balance at the moment of the
    // press. The price of 200 less 150 gives the 50 named in the toast.
    rt::Prefs::SetInt(*engine, "Currency", 150);
    g.BuyWeapon("Spikes");
    EXPECT_EQ(At(kToastTitle).GetComponent<rt::Text>()->text, "Purchase Failed");
    EXPECT_EQ(At(kToastText).GetComponent<rt::Text>()->text, "You have to earn 50 more coins to buy this weapon!");
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Spikes")));
    EXPECT_EQ(QX_API::GetCurrency(), 150);

    rt::Prefs::SetInt(*engine, "Currency", 200);
    ASSERT_TRUE(rt::ClickInterfaceObject(At(Row(0, "Buy"))));  // the row's control reaches the first kind
    EXPECT_EQ(rt::Prefs::GetInt(*engine, Key("Spikes"), 0), 1);
    EXPECT_EQ(QX_API::GetCurrency(), 0) << "an exact balance buys";
    EXPECT_FALSE(Shown(Row(0, "Buy")));
    EXPECT_TRUE(Shown(Row(0, "Detach")));
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Saw")));

    // Enough for another purchase at 200, so only the ownership can be what stops it.
    rt::Prefs::SetInt(*engine, "Currency", 900);
    g.BuyWeapon("Spikes");
    EXPECT_EQ(QX_API::GetCurrency(), 900) << "an owned weapon is not bought again";
}

TEST_F(Shop, DetachAndBuyAgainChargesAgainAndKeepsTheWear) {
    // Stored before the garage opens, because the vehicle takes its wear from the store when it is
    // set up.
    rt::Prefs::SetFloat(*engine, "Vehicle_Scout_Spikes_Damage", 80);
    QX_MainMenuManager& g = OpenShop({{"Spikes", 300}});
    rt::Prefs::SetInt(*engine, "Currency", 1000);
    g.BuyWeapon("Spikes");
    ASSERT_TRUE(rt::ClickInterfaceObject(At(Row(0, "Detach"))));
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Spikes")));
    EXPECT_EQ(QX_API::GetCurrency(), 700) << "no coins come back";
    g.BuyWeapon("Spikes");
    // The full price is charged both times: 1000 - 300 = 700, then 700 - 300 = 400.
    EXPECT_EQ(QX_API::GetCurrency(), 400);
    // Buying again does not stand in for a repair: the new purchase carries the old wear of 80.
    EXPECT_FLOAT_EQ(g.playerVehicle->GetComponent<QX_Weapons>()->weapons[0].weaponDamaged, 80);
}

TEST_F(Shop, RepairTakesTheShownCostOrDoesNothingQuietly) {
    rt::Prefs::SetFloat(*engine, "Vehicle_Scout_Spikes_Damage", 70);
    QX_MainMenuManager& g = OpenShop({{"Spikes", 1000}});
    // One coin short: wear 70 of 100 at a price of 1000 costs 700.
    rt::Prefs::SetInt(*engine, "Currency", 699);
    // Kept for comparison, since a refused repair is meant to leave the toast as it was.
    const std::string toastBefore = At(kToastText).GetComponent<rt::Text>()->text;
    g.RepairWeapon("Spikes");
    EXPECT_EQ(QX_API::GetCurrency(), 699);
    EXPECT_EQ(At(kToastText).GetComponent<rt::Text>()->text, toastBefore) << "no message";
    EXPECT_TRUE(Shown(Row(0, "Repair")));
    rt::Prefs::SetInt(*engine, "Currency", 700);
    ASSERT_TRUE(rt::ClickInterfaceObject(At(Row(0, "Repair"))));
    EXPECT_EQ(QX_API::GetCurrency(), 0);
    EXPECT_FALSE(Shown(Row(0, "Repair")));
    EXPECT_EQ(LabelOf(Row(0, "Repair")), "REPAIR 0");
    // The fallback of -1 makes a missing key fail here: the repair has to store a wear of 0.
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, "Vehicle_Scout_Spikes_Damage", -1), 0);
}

// While another process holds the store, a press that spends coins keeps
// nothing: the coins, the ownership and the wear stay, the toast says the change
// was not saved and the log says what; the campaign's shop reports no purchase.
// Once the store is free the same press goes through.
TEST_F(Shop, APurchaseOrRepairThatCannotBeStoredChangesNothingAndSaysSo) {
    struct Case {
        const char* name;
        const char* textId;  // the toast's text
        // The manager's own purchases report nothing, so their presses return an empty list. Only
        // the campaign's result carries information.
        std::function<std::vector<std::string>(QX_MainMenuManager&)> press;  // what the campaign says it did
        std::function<bool()> stored;
    };
    const std::string spikes = "Vehicle_Scout_Spikes";
    const Case cases[] = {
        {"weapon", "PurchaseNotSaved",
         [](QX_MainMenuManager& g) {
             g.BuyWeapon("Spikes");
             return std::vector<std::string>{};
         },
         [&] { return rt::Prefs::HasKey(*engine, spikes); }},
        {"repair", "RepairNotSaved",
         [](QX_MainMenuManager& g) {
             g.RepairWeapon("Spikes");
             return std::vector<std::string>{};
         },
         [&] { return rt::Prefs::GetFloat(*engine, spikes + "_Damage", -1) == 0; }},
        {"vehicle", "PurchaseNotSaved",
         [](QX_MainMenuManager& g) {
             // The press runs twice on the same garage, so the second run must not move on to
             // another vehicle.
             if (g.selectedPlayerVehicleIndex != 1) g.SelectNext();
             g.BuyVehicle();
             return std::vector<std::string>{};
         },
         [&] { return rt::Prefs::GetInt(*engine, QX_MainMenuManager::VehicleOwnedKey(1), 0) == 1; }},
        {"campaign", "PurchaseNotSaved", [](QX_MainMenuManager& g) { return menu::ShopForCampaign(g); },
         [&] { return rt::Prefs::HasKey(*engine, spikes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the last case's garage before the store is emptied, so its vehicles cannot
        // write their wear back afterwards.
        engine->scenes().LoadSceneFromJson("Empty", rt::Json{{"objects", rt::Json::array()}}, "test");
        rt::Prefs::DeleteAll(*engine);
        rt::Prefs::SetInt(*engine, "Currency", 5000);
        if (std::string(c.name) == "repair") {
            // A repair needs a weapon that is owned and worn; the other cases start with nothing
            // owned.
            rt::Prefs::SetInt(*engine, spikes, 1);
            rt::Prefs::SetFloat(*engine, spikes + "_Damage", 90);
        }
        QX_MainMenuManager& g = OpenShop({{"Spikes", 300}, {"Saw", 800}});
        // Read once the shop is open, and -1 if nothing is stored, so the check below notices both
        // a changed wear and a key that appears during the failed press.
        const float wear = rt::Prefs::GetFloat(*engine, spikes + "_Damage", -1);
        {
            // The lock and the log capture last only for this block. Leaving it frees the store
            // for the second press, and only messages from the failed press are searched.
            rt::test::StoreLock other(rt::Prefs::Store(*engine).file());
            rt::LogCapture failed;
            EXPECT_EQ(c.press(g), std::vector<std::string>{});
            EXPECT_EQ(QX_API::GetCurrency(), 5000);
            EXPECT_FALSE(c.stored());
            EXPECT_EQ(rt::Prefs::GetFloat(*engine, spikes + "_Damage", -1), wear) << "the wear is as it was";
            EXPECT_EQ(At(kToastTitle).GetComponent<rt::Text>()->text, rt::Localisation::Text(*engine, "NotSavedTitle"));
            EXPECT_EQ(At(kToastText).GetComponent<rt::Text>()->text, rt::Localisation::Text(*engine, c.textId));
            EXPECT_TRUE(failed.Contains("could not be stored; coins and"));
        }
        c.press(g);
        EXPECT_TRUE(c.stored());
        // The sums differ from case to case, so only a drop in the balance is asked for.
        EXPECT_LT(QX_API::GetCurrency(), 5000);
    }
}

TEST_F(Shop, ErasingProgressErasesTheWeaponsWearToo) {
    // The shown vehicle starts with this wear, so it could write the value back while the old
    // garage is taken down after the erase.
    rt::Prefs::SetFloat(*engine, "Vehicle_Scout_Spikes_Damage", 60);
    QX_MainMenuManager& g = OpenShop({{"Spikes", 300}});
    rt::Prefs::SetInt(*engine, Key("Spikes"), 1);
    g.DeleteAll();
    // The new garage appears only after some frames, and its manager must be another object than
    // g.
    Run(0.1);
    QX_MainMenuManager& fresh = *QX_MainMenuManager::Instance(*engine);
    ASSERT_NE(&fresh, &g);
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, Key("Spikes")));
    // Passes for a missing key as well as for a stored 0; what must not return is the 60.
    EXPECT_FLOAT_EQ(rt::Prefs::GetFloat(*engine, "Vehicle_Scout_Spikes_Damage", 0), 0) << "the old wear did not come back";
    EXPECT_FLOAT_EQ(fresh.playerVehicle->GetComponent<QX_Weapons>()->weapons[0].weaponDamaged, 0);
}

}  // namespace
}  // namespace menu::test
