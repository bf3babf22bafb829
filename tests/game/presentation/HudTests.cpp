// The gameplay interface on the real wave scenes: panels through a whole play,
// the bars and texts, every control's binding and shortcut, the touch driving
// controls and the layout at several screen shapes; and on a small canvas of its
// own, the zombie bars for a tally with fewer names than bars.
#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>
#include <set>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/QX_Camera.h"
#include "game/presentation/QX_UIDoubleCoins.h"
#include "game/presentation/QX_UIKeyInvoker.h"
#include "game/presentation/QX_UIManager.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "platform/localise/Localisation.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/services/StoreLock.h"

namespace game::test {
namespace {

// Fixture for the interface on real wave scenes. Play loads a scene and fetches the session and
// the interface from it; the other helpers address controls by their path under the canvas.
class Hud : public GameTest {
protected:
    // Each call replaces both pointers, since those of the scene loaded before belong to objects
    // that are gone. A test that changes scene through a control must not go on using the old
    // ones.
    void Play(const std::string& scene = "Level_Wave01") {
        LoadScene(scene);
        Run(0.04);
        session = QX_GamePlayManager::Instance(*engine);
        hud = engine->FindObjectOfType<QX_UIManager>();
        ASSERT_TRUE(session && hud);
    }
    // Finds hidden objects too, which the checks for closed panels need. A path that does not
    // exist throws with its name, so a renamed control is reported clearly instead of crashing on
    // a null pointer.
    rt::GameObject& At(const std::string& path) {
        rt::GameObject* canvas = Find("Canvas");
        rt::Transform* t = canvas ? canvas->transform().Find(path) : nullptr;
        if (!t) throw std::runtime_error("no Canvas/" + path);
        return t->gameObject();
    }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    std::string TextAt(const std::string& path) { return At(path).GetComponent<rt::Text>()->text; }
    // Clicks a control the way a player would; false when nothing reacted.
    bool Click(const std::string& path) { return engine->GetSystem<rt::UiSystem>()->Click(At(path)); }
    // Joins the names of the showing panels in the fixed order of this list, so the options laid
    // over play read "GamePlay+Options" whichever of them opened first. No panel gives an empty
    // string.
    std::string Panels() {
        std::string out;
        for (const char* p : {"Entrance", "GamePlay", "Options", "WaveOver", "GameOver", "CampaignComplete"})
            if (Shown(p)) out += std::string(out.empty() ? "" : "+") + p;
        return out;
    }
    // The enemy total stays 0 through the countdown, so the wait ends when the wave has spawned.
    // Its limit of 5 seconds leaves room for the whole count.
    void StartAndWaitForTheWave() {
        ASSERT_TRUE(Click("Entrance/Start"));
        ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies > 0; }, 5));
    }

    QX_GamePlayManager* session = nullptr;
    QX_UIManager* hud = nullptr;
};

// One wave from start to finish, in the order a player meets it. Later checks build on earlier
// steps: the first kill leaves three zombies, and the win unlocks the next scene.
TEST_F(Hud, APlayRunsFromTheEntranceThroughTheCountdownToTheWaveOverPanel) {
    Play();
    EXPECT_EQ(Panels(), "Entrance");
    EXPECT_EQ(TextAt("Entrance/Wave"), "Wave 1");
    EXPECT_EQ(TextAt("GamePlay/Info/Wave"), "Wave 1");
    rt::Slider* hp = At("GamePlay/Status/Health").GetComponent<rt::Slider>();
    rt::Slider* armour = At("GamePlay/Status/Armour").GetComponent<rt::Slider>();
    const QX_PlayerManager& car = *session->playerVehicle;
    const float fullHealth = car.hp, fullArmour = car.armor;
    // The bar's maximum is the health cut to a whole number, while the text next to it rounds up,
    // so the two differ when the health has a fraction.
    EXPECT_EQ(hp->maxValue(), std::trunc(fullHealth)) << "the spawned vehicle's health";
    EXPECT_EQ(armour->maxValue(), std::trunc(fullArmour));

    ASSERT_TRUE(Click("Entrance/Start"));
    EXPECT_EQ(Panels(), "GamePlay");
    EXPECT_TRUE(log.Contains("Started Count Down"));
    EXPECT_TRUE(Shown("GamePlay/CountDown"));
    // The count shows 3 after 0.1 seconds and 2 after 1.1. Sampling a little after each change
    // keeps the check clear of the exact moment of the switch.
    Run(0.1);
    EXPECT_EQ(TextAt("GamePlay/CountDown"), "3");
    EXPECT_TRUE(At("GamePlay/CountDown").GetComponent<rt::AudioSource>()->isPlaying()) << "each second ticks";
    EXPECT_EQ(TextAt("GamePlay/Status/Health/Value"), std::to_string(int(std::ceil(fullHealth))));
    EXPECT_EQ(TextAt("GamePlay/Status/Armour/Value"), std::to_string(int(std::ceil(fullArmour))));
    Run(1.0);
    EXPECT_EQ(TextAt("GamePlay/CountDown"), "2");
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Shown("GamePlay/Zombies/Zombie" + std::to_string(i))) << "no bars before the wave";

    ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies > 0; }, 3));
    EXPECT_EQ(TextAt("GamePlay/CountDown"), "GO!");
    EXPECT_TRUE(Shown("GamePlay/Zombies/Zombie1"));
    EXPECT_EQ(TextAt("GamePlay/Zombies/Zombie1/Label"), "Walker: 4");
    EXPECT_FALSE(Shown("GamePlay/Zombies/Zombie2")) << "wave 1 has one kind";
    Run(1);
    EXPECT_FALSE(Shown("GamePlay/CountDown")) << "the display hides itself";

    // Kills lower the bar and raise the coins.
    auto zombies = engine->FindObjectsOfType<QX_Enemy>();
    ASSERT_EQ(zombies.size(), 4u);
    zombies[0]->Damage(1000);
    Run(0.1);
    EXPECT_EQ(TextAt("GamePlay/Zombies/Zombie1/Label"), "Walker: 3");
    EXPECT_EQ(At("GamePlay/Zombies/Zombie1").GetComponent<rt::Slider>()->value(), 3);
    EXPECT_EQ(TextAt("GamePlay/Info/Coins"), "10");

    // The half point tells the two readings apart: the bar must show the health with its fraction,
    // and the text the next whole number.
    session->playerVehicle->ChangeHP(-20.5f);
    Run(0.1);
    EXPECT_FLOAT_EQ(hp->value(), fullHealth - 20.5f);
    EXPECT_EQ(TextAt("GamePlay/Status/Health/Value"), std::to_string(int(std::ceil(fullHealth - 20.5f))));

    // Starts at 1 because the first zombie was killed above. The last of these kills ends the
    // wave.
    for (size_t i = 1; i < zombies.size(); ++i) zombies[i]->Damage(1000);
    Run(0.1);
    EXPECT_EQ(Panels(), "WaveOver");
    EXPECT_EQ(TextAt("WaveOver/Killed/Value"), "4");
    EXPECT_EQ(TextAt("WaveOver/Points/Value"), std::to_string(int(session->playerVehicle->currentScore)));
    EXPECT_EQ(TextAt("WaveOver/Bonus/Value"), "100");
    EXPECT_EQ(TextAt("WaveOver/Wave"), "Wave 1") << "the wave number is not updated after the win";
    // The stored wave counts from 0, so 1 stands for the second wave, now unlocked.
    EXPECT_EQ(QX_API::GetLatestWave(), 1);

    ASSERT_TRUE(Click("WaveOver/Next"));
    Run(0.04);
    EXPECT_TRUE(log.Contains("Loading Next Game"));
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave02");
    EXPECT_EQ(TextAt("Entrance/Wave"), "Wave 2");
}

// Pausing shows the options without closing play, and time stops with it. Both must be undone by
// Resume, which the log's order confirms.
TEST_F(Hud, ThePauseControlLaysTheOptionsOverPlayAndResumesIt) {
    Play();
    StartAndWaitForTheWave();
    ASSERT_TRUE(Click("GamePlay/Pause"));
    EXPECT_EQ(Panels(), "GamePlay+Options");
    EXPECT_EQ(engine->time().timeScale, 0);
    EXPECT_TRUE(log.Contains("Paused Game True"));
    // The click is tried as a real pointer press would be, so whatever lies on top can swallow it.
    // It must fail here, or a player could pause a second time through the options.
    EXPECT_FALSE(Click("GamePlay/Pause")) << "the options panel covers the play controls";
    ASSERT_TRUE(Click("Options/Resume"));
    EXPECT_EQ(Panels(), "GamePlay");
    EXPECT_EQ(engine->time().timeScale, 1);
    EXPECT_TRUE(log.InOrder({"Paused Game True", "Paused Game False"}));

    // Quit is tried from a paused game, the only state in which its control shows during play.
    ASSERT_TRUE(Click("GamePlay/Pause"));
    ASSERT_TRUE(Click("Options/Quit"));
    EXPECT_TRUE(log.Contains("Quitting Game"));
}

// OpenMenu does nothing for a panel that already shows; otherwise it leaves only the asked panel
// open. It never touches the time scale, so leaving the options this way keeps the game stopped.
TEST_F(Hud, OpenMenuLeavesAShowingPanelAloneAndClosingOptionsThroughItDoesNotResume) {
    Play();
    StartAndWaitForTheWave();
    hud->PauseGame();
    hud->OpenMenu(&At("GamePlay"));
    EXPECT_EQ(Panels(), "GamePlay+Options") << "the panel was already showing: nothing changes";
    hud->OpenMenu(&At("Options"));
    EXPECT_EQ(Panels(), "GamePlay+Options");
    // The first panel asked for here that is not showing yet, so now play and options both close.
    hud->OpenMenu(&At("WaveOver"));
    EXPECT_EQ(Panels(), "WaveOver");
    EXPECT_EQ(engine->time().timeScale, 0) << "only the pause control resumes";
    // Bound by name, as a control's hook event would call it.
    Find("Canvas")->SendMessage("OpenMenu", rt::Value(&At("GameOver")));
    EXPECT_EQ(Panels(), "GameOver");
}

// Sets uneven values and raises the spawn event again, which makes the interface take its maximums
// anew. 87.9 becomes a maximum of 87 and 12.5 becomes 12.
TEST_F(Hud, TheHealthBarsMaximumIsCutToAWholeNumberButItsValueIsNot) {
    Play();
    QX_PlayerManager* car = session->playerVehicle.Get();
    car->hp = 87.9f;
    car->armor = 12.5f;
    QX_GamePlayManager::OnPlayerSpawned.Raise(car);
    Run(0.04);
    rt::Slider* hp = At("GamePlay/Status/Health").GetComponent<rt::Slider>();
    rt::Slider* armour = At("GamePlay/Status/Armour").GetComponent<rt::Slider>();
    EXPECT_EQ(hp->maxValue(), 87);
    EXPECT_EQ(armour->maxValue(), 12);
    // The raw 87.9 lies above the maximum of 87, so the slider clamps it. At 50.4 nothing is
    // clamped and the fraction comes through.
    EXPECT_EQ(hp->value(), 87) << "the bar holds the value in its range";
    car->hp = 50.4f;
    Run(0.04);
    EXPECT_FLOAT_EQ(hp->value(), 50.4f) << "the raw health, not cut";
    // The health number belongs to the play panel, which is hidden until the start, so the game is
    // started before the text is read.
    ASSERT_TRUE(Click("Entrance/Start"));
    Run(0.04);
    EXPECT_EQ(TextAt("GamePlay/Status/Health/Value"), "51") << "its number rounds up";
}

// The last wave won ends the campaign: its panel shows the totals of every wave
// played (this one included), offers the garage and the wave list and no next
// wave; the wave list control opens the garage on its list.
TEST_F(Hud, WinningTheLastWaveShowsTheEndingWithTheTotalsAndNoNextWave) {
    // Wave indices count from 0, so the last one is the size less one. Both settings below must
    // name it for the win to count as the end of the campaign.
    const int last = int(QX_Waves::Instance()->wave.size()) - 1;
    rt::Prefs::SetInt(*engine, "NextWaveIndex", last);
    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", last);
    // Earlier totals, as coins, zombies and seconds. The checks below see whether this wave is
    // added on top of them and does not replace them.
    QX_API::AddToTotals({1000, 50, 3000});
    Play(QX_Waves::Instance()->wave.back().sceneName);
    StartAndWaitForTheWave();
    // Gives the wave a play time that can be measured: 3000 + 1.5 seconds must reach at least
    // 3001.4, with a little slack for whole frames.
    Run(1.5);
    // Read before the kills, so the expected total of 50 plus this wave does not depend on what
    // the wave's end does to the manager.
    const int zombies = QX_WaveManager::Instance(*engine)->totalEnemies;
    for (QX_Enemy* z : engine->FindObjectsOfType<QX_Enemy>()) z->Damage(1e6f);
    ASSERT_TRUE(RunUntil([&] { return session->HasFinished(); }, 2));
    Run(0.04);
    EXPECT_EQ(Panels(), "CampaignComplete");
    EXPECT_TRUE(QX_API::AllWavesCleared());
    const QX_API::Totals totals = QX_API::GetTotals();
    EXPECT_EQ(totals.zombiesDestroyed, 50 + zombies);
    EXPECT_GT(totals.coinsEarned, 1000);
    EXPECT_GE(totals.secondsPlayed, 3001.4f) << "the wave's play time is added";
    EXPECT_EQ(TextAt("CampaignComplete/Killed/Value"), std::to_string(50 + zombies));
    EXPECT_EQ(TextAt("CampaignComplete/Points/Value"), std::to_string(totals.coinsEarned));
    // The seconds are rounded first and then split, so 3002 seconds read as 50:02. Splitting
    // before rounding could show 60 seconds.
    const long played = std::lround(totals.secondsPlayed);
    EXPECT_EQ(TextAt("CampaignComplete/Bonus/Value"), fmt::format("{}:{:02}", played / 60, played % 60))
        << "minutes and seconds";
    EXPECT_EQ(engine->GetSystem<rt::UiSystem>()->selected(), At("CampaignComplete/Waves").GetComponent<rt::Button>());

    hud->NextGame();  // the next-wave shortcut or a stale binding
    Run(0.04);
    EXPECT_FALSE(log.Contains("Loading Next Game")) << "the last wave is never replayed as the next";
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), QX_Waves::Instance()->wave.back().sceneName);

    ASSERT_TRUE(Click("CampaignComplete/Waves"));
    // Build index 0 is the garage. The wait is needed because the scene changes some frames after
    // the click.
    ASSERT_TRUE(RunUntil([&] { return engine->scenes().GetActiveScene().buildIndex() == 0; }, 1));
    Run(0.1);
    rt::GameObject* list = rt::FindObjectByPath(*engine, "Canvas/WaveList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->activeInHierarchy()) << "the garage opens on its wave list";
}

TEST_F(Hud, ALostGameOpensGameOverWithTheScorePaidAndNoBonus) {
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 2);
    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 2);
    Play("Level_Wave03");
    StartAndWaitForTheWave();
    QX_PlayerManager* car = session->playerVehicle.Get();
    car->currentScore = 42.8f;
    car->ChangeHP(-1000);
    Run(0.04);
    EXPECT_EQ(Panels(), "GameOver");
    EXPECT_EQ(TextAt("GameOver/Points/Value"), "42");
    EXPECT_EQ(TextAt("GameOver/Bonus/Value"), "0");
    EXPECT_EQ(TextAt("GameOver/Killed/Value"), "0");
    EXPECT_EQ(TextAt("GameOver/Wave"), "Wave 3");
    ASSERT_TRUE(Click("GameOver/Restart"));
    Run(0.04);
    EXPECT_TRUE(log.Contains("Restarting Game"));
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave03");
    EXPECT_EQ(Panels(), "Entrance");
}

// A won wave whose payout cannot be stored (another process holds the store): the
// event and the wave-over panel carry nothing paid, the toast says the coins and
// progress were not saved, and the store keeps what it had.
TEST_F(Hud, APayoutThatCannotBeStoredShowsNothingPaidAndSaysSo) {
    // A balance of 70 that no payout here may change, so a partial write would show up as another
    // number.
    rt::Prefs::SetInt(*engine, "Currency", 70);
    Play();
    StartAndWaitForTheWave();
    std::vector<std::tuple<bool, int, int>> finished;
    // Notes each finish event as it is raised, to check that it came exactly once and which payout
    // it carried.
    auto sub = QX_GamePlayManager::OnGameFinished.Subscribe([&](bool s, int p, int w) { finished.emplace_back(s, p, w); });
    session->playerVehicle->currentScore = 40;
    {
        // The lock lasts only for this block. The game has to finish while it is held, and the
        // store must be free again before the balance is read below.
        rt::test::StoreLock other(rt::Prefs::Store(*engine).file());
        session->FinishGame(true);
    }
    // The handler writes to a local list by reference, so it has to be removed before the test
    // returns.
    QX_GamePlayManager::OnGameFinished.Unsubscribe(sub);
    Run(0.04);
    // The wave still counts as won; only the two amounts are 0, because nothing reached the store.
    EXPECT_EQ(finished, (std::vector<std::tuple<bool, int, int>>{{true, 0, 0}}));
    EXPECT_EQ(Panels(), "WaveOver");
    EXPECT_EQ(TextAt("WaveOver/Points/Value"), "0");
    EXPECT_EQ(TextAt("WaveOver/Bonus/Value"), "0");
    EXPECT_TRUE(Shown("Toast/Root"));
    EXPECT_EQ(TextAt("Toast/Root/Title"), rt::Localisation::Text(*engine, "NotSavedTitle"));
    EXPECT_EQ(TextAt("Toast/Root/Description"), rt::Localisation::Text(*engine, "PayoutNotSaved"));
    EXPECT_TRUE(log.Contains("The payout of the wave could not be stored (40 points, 100 bonus)"));
    EXPECT_EQ(QX_API::GetCurrency(), 70);
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 0);

    // The panel's reward, the points paid once more, is not taken as paid either.
    At("Toast/Root").SetActive(false);
    {
        rt::test::StoreLock other(rt::Prefs::Store(*engine).file());
        // Called directly, with the store locked again. The 40 points would be paid a second time
        // here, and the balance must stay at 70.
        At("WaveOver/DoubleCoins").GetComponent<QX_UIDoubleCoins>()->PayPointsAgain();
    }
    EXPECT_EQ(QX_API::GetCurrency(), 70);
    EXPECT_TRUE(Shown("Toast/Root"));
    EXPECT_TRUE(log.Contains("Double coins: the 40 coins could not be stored"));
    EXPECT_FALSE(log.Contains("paid once more"));
}

// Every arena: the rig and the canvas are wired, every control calls an operation
// of the interface and has shortcuts that exist, and there are enough zombie bars.
TEST_F(Hud, EveryArenaWiresItsCameraAndEveryControl) {
    // The most different zombie names found in one wave. Names go into a set, so two units of the
    // same kind need one bar and count once.
    size_t kinds = 0;
    for (const auto& wave : QX_Waves::Instance()->wave) {
        std::set<std::string> names;
        for (const auto& unit : wave.waveUnit) names.insert(unit.name);
        kinds = std::max(kinds, names.size());
    }
    // The input names the game defines. A shortcut with any other name would never fire, and
    // nothing else would report it.
    auto buttons = rt::InputSystem::Of(*engine).ButtonNames();
    const std::set<std::string> inputs(buttons.begin(), buttons.end());
    // Every operation must be reached by at least one button, and no button may call anything
    // else. Adding a control with a new operation means adding its name here.
    const std::set<std::string> operations{"StartGame", "PauseGame", "RestartGame", "NextGame", "QuitGame",
                                           "QuitToWaveList"};
    for (const char* scene : {"Level_Wave01", "Level_Wave08", "Level_Wave15"}) {
        SCOPED_TRACE(scene);
        Play(scene);
        auto* rig = engine->FindObjectOfType<QX_Camera>();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(rig->camera(), nullptr);
        EXPECT_EQ(rig->camera(), rt::Camera::main(*engine));
        auto* animator = rig->GetComponent<rt::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->HasState(rig->animationIntro) && animator->HasState(rig->animationCountDown));
        EXPECT_EQ(engine->FindObjectsOfType<QX_UIManager>().size(), 1u);
        EXPECT_GE(hud->enemySliders.size(), kinds) << "a bar for each kind of the largest wave";
        EXPECT_TRUE(hud->hpSlider && hud->armorSlider && hud->countDown && hud->entrance && hud->gamePlay &&
                    hud->options && hud->waveOver && hud->gameOver);

        std::set<std::string> bound;
        // Includes the buttons of hidden panels, since all panels but the entrance are closed at
        // this point.
        for (rt::Button* b : Find("Canvas")->GetComponentsInChildren<rt::Button>(true)) {
            const std::string path = b->gameObject().Path();
            if (path.find("/Touch/") != std::string::npos) continue;  // held, not clicked
            if (path.starts_with("Canvas/Options/Controls/")) continue;  // the options' own controls
            // The advertising controls, and the interstitial a result control shows
            // on the way out, belong to the ads.
            if (path.ends_with("/DoubleCoins") || path.ends_with("/RemoveAds")) continue;
            // Nor do the click sounds (the UI Sounds source) count as the control's action.
            std::vector<rt::PersistentCall> calls;
            // Calls to the ads and to the click sound are dropped, so exactly one call must be
            // left: the control's own action on the canvas's interface.
            for (const rt::PersistentCall& c : b->onClick.persistentCalls())
                if (c.component != "AdsManager" && c.component != "AudioSource") calls.push_back(c);
            ASSERT_EQ(calls.size(), 1u) << path;
            const rt::PersistentCall& call = calls[0];
            EXPECT_EQ(call.target.Get(), Find("Canvas")) << path;
            EXPECT_EQ(call.component, "QX_UIManager") << path;
            EXPECT_TRUE(operations.count(call.method)) << path << " calls " << call.method;
            bound.insert(call.method);
            auto invokers = b->gameObject().GetComponents<QX_UIKeyInvoker>();
            // Resume is let off because the pause control under it answers the same toggle input.
            // A shortcut on both would pause and resume in one press.
            if (path != "Canvas/Options/Resume") {
                EXPECT_FALSE(invokers.empty()) << path << " has no shortcut";
            }
            for (QX_UIKeyInvoker* k : invokers) EXPECT_TRUE(inputs.count(k->input)) << path << ": " << k->input;
        }
        // Compares the whole sets, which also catches an operation that no button calls any more.
        EXPECT_EQ(bound, operations);
        // The keys-only controls and the old camera are gone.
        EXPECT_EQ(Find("Keys"), nullptr);
        EXPECT_EQ(Find("KeyHelp"), nullptr);
        EXPECT_EQ(Find("Camera")->transform().parent(), &rig->transform()) << "the only camera is the rig's";
    }
}

// Gathers the inputs of each panel's key invokers, hidden ones included, and compares the list
// with the set made from it. A repeated input makes the set smaller.
TEST_F(Hud, ShortcutsOfOnePanelDoNotFireTwice) {
    // A press reaches every visible key invoker of its input: per panel each input
    // may appear once, and the pause toggle once in play (its options panel has none).
    Play();
    for (const char* panel : {"Entrance", "GamePlay", "Options", "WaveOver", "GameOver", "CampaignComplete"}) {
        std::vector<std::string> seen;
        auto collect = [&](rt::GameObject& root) {
            for (QX_UIKeyInvoker* k : root.GetComponentsInChildren<QX_UIKeyInvoker>(true)) seen.push_back(k->input);
        };
        collect(At(panel));
        // In a pause both panels show at once, so their inputs have to be distinct together and
        // not just within each panel.
        if (std::string(panel) == "Options") collect(At("GamePlay"));  // laid over play
        std::set<std::string> unique(seen.begin(), seen.end());
        EXPECT_EQ(unique.size(), seen.size()) << panel;
    }
}

// Walks through the panels with keys alone. Each panel that opens must select its default control,
// and play must select none, or the arrow keys would move a selection instead of the vehicle.
TEST_F(Hud, KeysAndControllersStartFromEachPanelsDefaultControl) {
    Play();
    rt::UiSystem* ui = engine->GetSystem<rt::UiSystem>();
    EXPECT_EQ(ui->selected(), At("Entrance/Start").GetComponent<rt::Button>());
    ui->Submit();  // Enter or A
    EXPECT_EQ(Panels(), "GamePlay");
    EXPECT_EQ(ui->selected(), nullptr) << "in play the arrow keys drive";
    ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies > 0; }, 5));
    hud->PauseGame();
    EXPECT_EQ(ui->selected(), At("Options/Resume").GetComponent<rt::Button>());
    ui->Submit();
    EXPECT_EQ(engine->time().timeScale, 1);

    // The selection is checked with no frame in between, so the panel has to select its control
    // while it opens.
    session->FinishGame(true);
    EXPECT_EQ(ui->selected(), At("WaveOver/Next").GetComponent<rt::Button>());
    // Moving to another control and pressing it with Enter (or A, which is also the
    // Submit input) presses that control only.
    ui->Select(At("WaveOver/Restart").GetComponent<rt::Button>());
    // Enter reaches the game in two ways, as the interface's submit and as the Submit input that
    // shortcuts listen to. Both are sent here, with Restart selected, and the shortcut of the
    // next-wave control must stay silent.
    ui->Submit();
    rt::Input::SetButton(*engine, "Submit", true);
    Run(0.04);
    rt::Input::SetButton(*engine, "Submit", false);
    EXPECT_TRUE(log.Contains("Restarting Game"));
    EXPECT_FALSE(log.Contains("Loading Next Game"));
}

// The touch pad appears after the first touch, feeds the same axes and buttons as the keys, and
// gives them back when the fingers lift.
TEST_F(Hud, TouchControlsAppearAfterATouchAndDriveTheVehicle) {
    Play();
    rt::UiSystem* ui = engine->GetSystem<rt::UiSystem>();
    StartAndWaitForTheWave();
    Run(0.1);
    EXPECT_FALSE(Shown("GamePlay/Touch/Pad")) << "no touch yet";
    // A touch in the middle of the screen, on no control, is enough to bring up the pad. Any
    // pointer number other than the mouse's counts as a finger.
    ui->PointerDown({960, 540}, 1);
    ui->PointerUp({960, 540}, 1);
    Run(0.04);
    ASSERT_TRUE(Shown("GamePlay/Touch/Pad"));

    auto centre = [&](const std::string& path) { return ui->ScreenRect(At(path))->center(); };
    // Two fingers with numbers of their own hold throttle and steering together. Each must be
    // lifted with the number it was put down with.
    ui->PointerDown(centre("GamePlay/Touch/Pad/Throttle"), 2);
    ui->PointerDown(centre("GamePlay/Touch/Pad/Left"), 3);
    Run(0.04);
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Vertical"), 1);
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Horizontal"), -1);
    const rt::Vec3 from = session->playerVehicle->transform().position();
    Run(1.5);
    // Measured as a plain distance, because the vehicle is steering left all the while and does
    // not travel in a straight line.
    EXPECT_GT(glm::distance(session->playerVehicle->transform().position(), from), 2) << "the throttle drives the vehicle";
    ui->PointerUp(centre("GamePlay/Touch/Pad/Left"), 3);
    ui->PointerUp(centre("GamePlay/Touch/Pad/Throttle"), 2);
    // The numbers 2 and 3 are used again for other controls, which shows that a lifted finger
    // keeps no hold on its old one.
    ui->PointerDown(centre("GamePlay/Touch/Pad/Handbrake"), 2);
    ui->PointerDown(centre("GamePlay/Touch/Pad/Brake"), 3);
    Run(0.04);
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Vertical"), -1);
    // Steering is back at 0 because the finger on Left was lifted, although the same pointer
    // number is now down on Brake.
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Horizontal"), 0);
    EXPECT_TRUE(rt::Input::GetButton(*engine, "Handbrake"));
    ui->PointerUp(centre("GamePlay/Touch/Pad/Handbrake"), 2);
    ui->PointerUp(centre("GamePlay/Touch/Pad/Brake"), 3);
    Run(0.04);
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Vertical"), 0);
    EXPECT_FALSE(rt::Input::GetButton(*engine, "Handbrake"));

    // Values from other code (the autopilot, a script) are left alone while no finger drives.
    rt::Input::SetAxis(*engine, "Vertical", 0.5f);
    // If the pad wrote its resting 0 in every frame, the 0.5 set here would be lost within this
    // run.
    Run(0.1);
    EXPECT_EQ(rt::Input::GetAxisRaw(*engine, "Vertical"), 0.5f);
    rt::Input::SetAxis(*engine, "Vertical", 0);

    // The mouse hides the pad again; asking for touch controls keeps it.
    ui->PointerDown({5, 700}, rt::UiSystem::kMousePointer);
    // The press of the mouse switches the pad off. ForceTouchControls below overrides that choice
    // and brings it back without another touch.
    ui->PointerUp({5, 700}, rt::UiSystem::kMousePointer);
    Run(0.04);
    EXPECT_FALSE(Shown("GamePlay/Touch/Pad"));
    ui->ForceTouchControls(true);
    Run(0.04);
    EXPECT_TRUE(Shown("GamePlay/Touch/Pad"));
}

// Bars turn while world canvases are shown, as a window shows them (here through
// a stand-in projection), and are left alone in a run that shows nothing.
TEST_F(Hud, ZombieHealthBarsFaceTheCameraTheRightWayRound) {
    Play();
    StartAndWaitForTheWave();
    Run(0.2);
    auto zombies = engine->FindObjectsOfType<QX_Enemy>();
    ASSERT_FALSE(zombies.empty());
    // One point of damage makes each bar appear without killing its zombie.
    for (QX_Enemy* z : zombies) z->Damage(1);  // a bar shows on a hurt zombie only
    rt::Transform* unseen = zombies.front()->transform().Find("UI_ZombieHealthBar(Clone)/Facing");
    ASSERT_NE(unseen, nullptr);
    const rt::Quat before = unseen->localRotation();
    Run(0.2);
    EXPECT_EQ(unseen->localRotation(), before) << "turned with no screen to show it";

    // This projection returns the world position unchanged. Its values do not matter; having one
    // at all is what tells the interface that world canvases are being shown.
    engine->GetSystem<rt::UiSystem>()->SetWorldToScreen([](rt::Vec3 p) -> std::optional<rt::Vec3> { return p; });
    Run(1);
    const rt::Camera* camera = rt::Camera::main(*engine);
    ASSERT_NE(camera, nullptr);
    // Fetched again, since the list from before the run may name zombies that are gone by now.
    zombies = engine->FindObjectsOfType<QX_Enemy>();
    ASSERT_FALSE(zombies.empty());
    for (QX_Enemy* z : zombies) {
        rt::Transform* facing = z->transform().Find("UI_ZombieHealthBar(Clone)/Facing");
        ASSERT_NE(facing, nullptr);
        const rt::Vec3 toCamera = glm::normalize(camera->transform().position() - facing->position());
        // A dot product of 0.9999 allows less than one degree between the bar's forward and the
        // line to the camera.
        EXPECT_GT(glm::dot(facing->forward(), toCamera), 0.9999f);
        // The bar fills from the left as the player sees it.
        const rt::Transform& canvas = *facing->Find("Canvas");
        // Facing the camera is not enough, as a bar could do so back to front. Its right must
        // agree with the camera's right to within about 45 degrees, so a mirrored bar, near -1,
        // fails.
        EXPECT_GT(glm::dot(canvas.TransformDirection(rt::math::Right), camera->transform().right()), 0.7f) << "not mirrored";
    }
}

// What the player sees must lie on the screen and not pile up, in landscape 16:9
// and 4:3, in a portrait phone shape and in a small window.
TEST_F(Hud, ThePanelsFitOnWideSquareTallAndSmallScreens) {
    Play();
    rt::UiSystem* ui = engine->GetSystem<rt::UiSystem>();
    // The pad is forced on so that its controls take part in the layout, where they compete with
    // the bars for space.
    ui->ForceTouchControls(true);
    StartAndWaitForTheWave();
    Run(0.1);
    // One panel and the parts of it that must keep clear of each other. They are compared pair by
    // pair, so each must have a rectangle while the panel is open.
    struct Group {
        std::string panel;
        std::vector<std::string> apart;  // rects that must not overlap
    };
    const std::vector<Group> groups = {
        {"Entrance", {"Entrance/Start", "Entrance/Quit"}},
        {"GamePlay",
         {"GamePlay/Status", "GamePlay/Zombies", "GamePlay/Info", "GamePlay/Pause", "GamePlay/Touch/Pad/Left",
          "GamePlay/Touch/Pad/Right", "GamePlay/Touch/Pad/Brake", "GamePlay/Touch/Pad/Throttle",
          "GamePlay/Touch/Pad/Handbrake"}},
        {"Options", {"Options/Resume", "Options/Restart", "Options/Quit"}},
        {"WaveOver", {"WaveOver/Restart", "WaveOver/Quit", "WaveOver/Next", "WaveOver/Bonus"}},
        {"GameOver", {"GameOver/Restart", "GameOver/Quit", "GameOver/Bonus"}},
    };
    const rt::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {720, 1280}, {1080, 2340}, {640, 360}};
    for (rt::Vec2 screen : screens) {
        // The size alone is changed, with no frame run, and the layout is asked for afresh for
        // every panel.
        ui->SetScreenSize(screen);
        const rt::ui::Rect all{{0, 0}, screen};
        for (const Group& g : groups) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " " + g.panel);
            // The options lie over play in a real pause, but OpenMenu closes the other panels.
            // Play is opened first and switched on again afterwards to get the same picture.
            if (g.panel == "Options") hud->OpenMenu(&At("GamePlay"));
            hud->OpenMenu(&At(g.panel));
            if (g.panel == "Options") At("GamePlay").SetActive(true);
            for (const rt::ui::Node& n : ui->Layout()) {
                // The backdrop and the full-screen containers hold no content of their own, so
                // they may reach past the edge. Hidden objects are skipped as well.
                if (n.object->name == "Dim" || n.object->name == "Canvas" || n.object->name == "Touch" ||
                    n.object->name == "Pad" || n.object->name == "GamePlay" || !n.object->activeInHierarchy())
                    continue;
                // Toasts come and go apart from the panels and are not part of this check.
                if (n.object->transform().IsChildOf(At("Toast").transform())) continue;
                EXPECT_TRUE(all.Contains(n.screen.min) && all.Contains(n.screen.max)) << n.object->Path() << " leaves the screen";
            }
            for (size_t i = 0; i < g.apart.size(); ++i)
                for (size_t j = i + 1; j < g.apart.size(); ++j) {
                    const auto a = ui->ScreenRect(At(g.apart[i])), b = ui->ScreenRect(At(g.apart[j]));
                    ASSERT_TRUE(a && b) << g.apart[i] << " or " << g.apart[j] << " not shown";
                    // The comparisons are strict, so two rectangles that only share an edge do not
                    // overlap.
                    const bool overlap = a->min.x < b->max.x && b->min.x < a->max.x && a->min.y < b->max.y && b->min.y < a->max.y;
                    EXPECT_FALSE(overlap) << g.apart[i] << " and " << g.apart[j];
                }
        }
    }
}

// A small canvas of its own: five bars for a tally of three names.
const char* kBars = R"({
  "objects": [
    {"name": "Waves", "components": [{"type": "QX_WaveManager"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "QX_UIManager", "entrance": "Canvas/A", "gamePlay": "Canvas/B", "gameOver": "Canvas/C", "waveOver": "Canvas/D",
       "options": "Canvas/E", "currentCoinsTexts": ["Canvas/Coins", "Canvas/B/Coins"],
       "enemySliders": ["Canvas/B/Z1", "Canvas/B/Z2", "Canvas/B/Z3", "Canvas/B/Z4", "Canvas/B/Z5"],
       "hpSlider": "Canvas/B/Hp", "armorSlider": "Canvas/B/Armor"}],
     "children": [
       {"name": "A"}, {"name": "C"}, {"name": "D"}, {"name": "E"},
       {"name": "Coins", "components": [{"type": "Text"}]},
       {"name": "B", "children": [
         {"name": "Coins", "components": [{"type": "Text"}]},
         {"name": "Hp", "components": [{"type": "Slider"}]}, {"name": "Armor", "components": [{"type": "Slider"}]},
         {"name": "Z1", "components": [{"type": "Slider"}], "children": [{"name": "Frame", "children": [{"name": "T", "components": [{"type": "Text"}]}]}]},
         {"name": "Z2", "components": [{"type": "Slider"}], "children": [{"name": "T", "components": [{"type": "Text"}]}]},
         {"name": "Z3", "components": [{"type": "Slider"}], "children": [{"name": "T", "components": [{"type": "Text"}]}]},
         {"name": "Z4", "components": [{"type": "Slider"}], "children": [{"name": "T", "components": [{"type": "Text"}]}]},
         {"name": "Z5", "components": [{"type": "Slider"}], "children": [{"name": "T", "components": [{"type": "Text"}]}]}]}]}
  ]
})";

// Fixture for the zombie bars without a real wave. It writes the tally into the wave manager by
// hand and raises the manager's events itself, so a test decides exactly what the interface sees.
class ZombieBars : public GameTest {
protected:
    void SetUp() override {
        engine->scenes().LoadSceneFromJson("Bars", rt::Json::parse(kBars), "bars.json");
        Run(0.02);
        waves = QX_WaveManager::Instance(*engine);
        // The tally is filled before the spawn event, because the interface reads it from the
        // manager when the event arrives. The event itself carries no zombie.
        ASSERT_NE(waves, nullptr);
        waves->data = {{"Walker", 6}, {"Runner", 2}, {"Brute", 1}};
        QX_WaveManager::OnEnemySpawned.Raise(nullptr);
    }
    // Bars count from 1, while the records Kill takes count from 0, so Kill(1, ...) lowers the bar
    // Bar(2).
    rt::Slider* Bar(int i) { return Find("Canvas")->transform().Find("B/Z" + std::to_string(i))->gameObject().GetComponent<rt::Slider>(); }
    std::string Label(int i) { return Bar(i)->GetComponentInChildren<rt::Text>(true)->text; }
    // The amount and the score change first and the event comes last. Raised earlier, it would
    // make the interface show the numbers from before the kill.
    void Kill(size_t record, int points) {
        --waves->data[record].enemyAmount;
        waves->score += points;
        QX_WaveManager::OnEnemyKilled.Raise(nullptr);
    }
    QX_WaveManager* waves = nullptr;
};

TEST_F(ZombieBars, ThreeNamesShowThreeFullBarsAndHideTheOtherTwo) {
    const std::pair<const char*, float> expected[] = {{"Walker: 6", 6}, {"Runner: 2", 2}, {"Brute: 1", 1}};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Bar(i)->gameObject().activeSelf());
        EXPECT_EQ(Label(i), expected[i - 1].first);
        EXPECT_EQ(Bar(i)->maxValue(), expected[i - 1].second);
        EXPECT_EQ(Bar(i)->value(), Bar(i)->maxValue()) << "full";
    }
    EXPECT_FALSE(Bar(4)->gameObject().activeSelf());
    EXPECT_FALSE(Bar(5)->gameObject().activeSelf());

    // The three kills add 15 + 10 + 15 = 40 points. They take both Runners and one Walker, so
    // those bars read 0 and 5 while Brute stays at 1.
    Kill(1, 15);
    Kill(0, 10);
    Kill(1, 15);
    EXPECT_EQ(Label(1), "Walker: 5");
    EXPECT_EQ(Bar(1)->value(), 5);
    EXPECT_EQ(Label(2), "Runner: 0");
    EXPECT_EQ(Bar(2)->value(), 0);
    EXPECT_EQ(Bar(2)->maxValue(), 2) << "the maximum stays";
    EXPECT_EQ(Label(3), "Brute: 1");
    EXPECT_EQ(Find("Coins")->GetComponent<rt::Text>()->text, "40");
    // The second coin text sits in the play panel; both texts of the list have to show the same
    // total.
    EXPECT_EQ(Find("Canvas")->transform().Find("B/Coins")->gameObject().GetComponent<rt::Text>()->text, "40");
}

// Seven records meet five bars. The two that do not fit must not be written past the last bar, and
// the shortage is logged once although the tally is read at several events.
TEST_F(ZombieBars, ATallyLongerThanTheBarsShowsWhatFitsAndSaysSoOnce) {
    waves->data.assign(7, {"Walker", 1});
    QX_WaveManager::OnEnemySpawned.Raise(nullptr);
    // The seventh record has no bar. Its kill must still be handled and its 10 points still reach
    // the coin text.
    Kill(6, 10);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Bar(i)->gameObject().activeSelf());
    EXPECT_EQ(log.Count("The interface has 5 zombie bars for a wave of 7 kinds"), 1u);
    EXPECT_EQ(Find("Coins")->GetComponent<rt::Text>()->text, "10") << "the coins still count";
}

}  // namespace
}  // namespace game::test
