/*
 * Plays sessions in a loaded level: the spawn, the countdown, pausing, a win or a loss with its
 * payout, and the way on to another scene. A test loads a scene, calls the session manager and
 * reads the outcome from the log, the events and the stored preferences. The events are static and
 * outlive the scene, so a test that subscribes has to unsubscribe before the locals its handler
 * refers to are gone. The manager belongs to its scene, so a reference to it must not be used
 * after the next load.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class Session : public GameTest {
protected:
    // Runs a moment after loading, so that the manager exists and the vehicle has been spawned
    // when the test goes on. The reference holds until the next scene load.
    QX_GamePlayManager& StartWave(const std::string& scene = "Level_Wave01") {
        LoadScene(scene);
        Run(0.04);
        QX_GamePlayManager* m = QX_GamePlayManager::Instance(*engine);
        EXPECT_NE(m, nullptr);
        return *m;
    }
};

TEST_F(Session, SpawnsTheVehicleCountsDownThenHandsItToThePlayer) {
    std::vector<std::string> events;
    // Subscribed before the scene loads, so no event can be missed; the order of the strings is
    // the order in which the events fired.
    auto a = QX_GamePlayManager::OnCountDownStarted.Subscribe([&] { events.push_back("countdown"); });
    auto b = QX_GamePlayManager::OnGameStarted.Subscribe([&] { events.push_back("started"); });
    QX_GamePlayManager& m = StartWave();
    ASSERT_TRUE(m.playerVehicle);
    EXPECT_TRUE(log.Contains("Spawned Player"));
    auto* controller = m.playerVehicle->GetComponent<rt::VehicleController>();
    EXPECT_FALSE(controller->isPlayerVehicle()) << "not the player's until the countdown ends";
    EXPECT_NEAR(glm::distance(m.playerVehicle->transform().position(), m.spawnPoint->transform().position()), 0, 0.5);

    m.StartGame();
    // No time has run since StartGame, so the countdown event is raised inside that call and not
    // on a later frame.
    EXPECT_EQ(events, (std::vector<std::string>{"countdown"}));
    m.PauseGame(false);  // toggles whatever it is told: this pauses
    EXPECT_EQ(engine->time().timeScale, 0);
    EXPECT_TRUE(rt::AudioListener::pause(*engine));
    // Five seconds are longer than the countdown, so one that ignored the time scale would end
    // here.
    Run(5);
    EXPECT_FALSE(log.Contains("Started Game")) << "a paused game holds the countdown";
    m.PauseGame(true);
    EXPECT_EQ(engine->time().timeScale, 1);
    // The two runs bracket a countdown of three seconds: nothing yet at 2.9, started by 3.1. The
    // five seconds spent paused do not count.
    Run(2.9);
    EXPECT_FALSE(log.Contains("Started Game"));
    Run(0.2);
    // The log shows the argument as it was passed, not the resulting state, so the pause appears
    // as False and the resume as True.
    EXPECT_TRUE(log.InOrder({"Spawned Player", "Started Count Down", "Paused Game False", "Paused Game True", "Started Game"}));
    EXPECT_EQ(events, (std::vector<std::string>{"countdown", "started"}));
    EXPECT_TRUE(controller->isPlayerVehicle());
    EXPECT_EQ(QX_WaveManager::Instance(*engine)->totalEnemies, 4) << "the wave spawns when the game starts";
    // The handlers write into the local vector; left subscribed, they would write into a dead one
    // when a later test raises the events.
    QX_GamePlayManager::OnCountDownStarted.Unsubscribe(a);
    QX_GamePlayManager::OnGameStarted.Unsubscribe(b);
}

TEST_F(Session, CountdownEventComesFirstEvenWithoutACountdown) {
    std::vector<std::string> events;
    auto a = QX_GamePlayManager::OnCountDownStarted.Subscribe([&] { events.push_back("countdown"); });
    auto b = QX_GamePlayManager::OnGameStarted.Subscribe([&] { events.push_back("started"); });
    QX_GamePlayManager& m = StartWave();
    // Has to be set before StartGame. Even with nothing to wait for, both events must come, and in
    // the same order.
    m.countDown = 0;
    m.StartGame();
    Run(0.04);
    EXPECT_EQ(events, (std::vector<std::string>{"countdown", "started"}));
    QX_GamePlayManager::OnCountDownStarted.Unsubscribe(a);
    QX_GamePlayManager::OnGameStarted.Unsubscribe(b);
}

TEST_F(Session, AWinPaysTheTruncatedScoreAndTheBonusOnceAndUnlocksTheNextWave) {
    QX_GamePlayManager& m = StartWave();
    std::vector<std::tuple<bool, int, int>> finished;
    auto sub = QX_GamePlayManager::OnGameFinished.Subscribe([&](bool s, int p, int w) { finished.emplace_back(s, p, w); });
    // 12.7 points pay 12 coins, cut off and not rounded to 13, and the win adds a bonus of 100,
    // which makes 112. The event carries the two parts separately.
    m.playerVehicle->currentScore = 12.7f;
    m.FinishGame(true);
    EXPECT_EQ(QX_API::GetCurrency(), 12 + 100);
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 1);
    EXPECT_TRUE(log.InOrder({"Finished Game With Success", "Next wave is: 1"}));
    // A wreck still rolling, or a weapon, can make the last kill after the end.
    m.FinishGame(false);
    m.FinishGame(true);
    EXPECT_EQ(QX_API::GetCurrency(), 112) << "a session pays out once";
    // The two late calls, one a loss and one a win, raise no further event; each just leaves an
    // "ignored" line in the log.
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_tuple(true, 12, 100));
    EXPECT_EQ(log.Count("Finish Game ignored"), 2u);
    QX_GamePlayManager::OnGameFinished.Unsubscribe(sub);
}

TEST_F(Session, ALossPaysTheScoreWithNoBonusAndKeepsTheProgress) {
    QX_GamePlayManager& m = StartWave();
    m.playerVehicle->currentScore = 33.9f;
    m.FinishGame(false);
    EXPECT_EQ(QX_API::GetCurrency(), 33);
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 0);
    EXPECT_TRUE(log.InOrder({"Finished Game With Fail", "Next wave is: 0"}));
    // The first result stands. If this late win counted, it would store a next wave of 1.
    m.FinishGame(true);
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 0) << "a lost game does not become a win";
}

// A write of the payout that fails (here the store refuses "NextWaveIndex", as a
// nearly full disk refuses a page) keeps none of it: not the points without the
// bonus and the unlocked wave.
TEST_F(Session, AWavesPayoutIsKeptWholeOrNotAtAll) {
    // Coins held beforehand make a partial payout visible: the points alone would give 62, the
    // full payout 162, and only a payout undone as a whole leaves 50.
    QX_API::AddCurrency(50);
    QX_GamePlayManager& m = StartWave();
    sqlite3* db = nullptr;
    // A second connection to the store's own file. Triggers are part of the database schema, so
    // those created here also act on the writes of the game's connection.
    ASSERT_EQ(sqlite3_open(rt::Prefs::Store(*engine).file().c_str(), &db), SQLITE_OK);
    // Both kinds of write are blocked, because the key may be new or may already have a row.
    // RAISE(ABORT) undoes just the failing statement and leaves a surrounding transaction open, so
    // other writes of the payout vanish only if the store rolls the transaction back.
    for (const char* when : {"INSERT", "UPDATE"}) {
        const std::string sql = std::string("CREATE TRIGGER full_") + when + " BEFORE " + when +
                                " ON prefs WHEN NEW.key = 'NextWaveIndex' BEGIN SELECT RAISE(ABORT, 'disk full'); END";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    m.playerVehicle->currentScore = 12;
    m.FinishGame(true);
    EXPECT_EQ(QX_API::GetCurrency(), 50) << "no points without the wave";
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 0);
    EXPECT_TRUE(log.Contains("The payout of the wave could not be stored"));

    // The triggers live in the file and would outlast this connection, refusing the second payout
    // as well.
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER full_INSERT; DROP TRIGGER full_UPDATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QX_GamePlayManager& again = StartWave();
    // The conversion of a float beyond the int range is undefined in C++, so the score has to be
    // limited before it becomes an int. The 50 coins and the bonus on top must not overflow
    // either.
    again.playerVehicle->currentScore = 3e9f;  // beyond the integer range
    again.FinishGame(true);
    EXPECT_EQ(QX_API::GetCurrency(), std::numeric_limits<int>::max()) << "the score saturates like the balance";
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "NextWaveIndex", 0), 1);
}

TEST_F(Session, NextGameReachesEveryWaveUpToTheLastOne) {
    const int count = int(QX_Waves::Instance()->wave.size());
    struct Case {
        int next, selected;  // stored progress
        std::string loads;   // "" when nothing is loaded
    };
    // The last index, count - 1, still has to load a scene. A next index equal to count is what
    // winning the last wave stores; it points past the table, so nothing is loaded.
    const Case cases[] = {
        {1, 1, "Level_Wave02"},
        {count - 1, count - 1, QX_Waves::Instance()->wave.back().sceneName},  // the last wave, not yet won
        {count, count - 1, ""},                                                  // every wave won
    };
    for (const Case& c : cases) {
        // Each case starts from the same first level and stores its progress afterwards, so
        // NextGame has to work from the values present when it is called.
        QX_GamePlayManager& m = StartWave();
        rt::Prefs::SetInt(*engine, "NextWaveIndex", c.next);
        rt::Prefs::SetInt(*engine, "SelectedWaveIndex", c.selected);
        // A capture for each case, opened after the level has loaded: the fixture's log would
        // still hold the "Loading Next Game" line of an earlier row.
        rt::LogCapture here;
        m.NextGame();
        Run(0.02);
        if (c.loads.empty()) {
            EXPECT_FALSE(here.Contains("Loading Next Game"));
            EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave01");
        } else {
            EXPECT_TRUE(here.Contains("Loading Next Game"));
            EXPECT_EQ(engine->scenes().GetActiveScene().name(), c.loads);
        }
    }
}

TEST_F(Session, RestartReloadsTheSceneAndQuitGoesToTheMenu) {
    // Not the helper's default scene, so a restart that went to the first level would be noticed.
    QX_GamePlayManager& m = StartWave("Level_Wave03");
    m.RestartGame();
    Run(0.04);
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave03");
    EXPECT_NE(QX_GamePlayManager::Instance(*engine), &m) << "a new manager";
    // Fetched anew, because the restart replaced the manager together with its scene.
    QX_GamePlayManager::Instance(*engine)->QuitGame();
    Run(0.02);
    EXPECT_EQ(engine->scenes().GetActiveScene().buildIndex(), 0);
    EXPECT_TRUE(log.InOrder({"Restarting Game", "Quitting Game"}));
}

TEST_F(Session, AStoredVehicleIndexOutsideTheTableSpawnsTheFirstVehicle) {
    // Stored before the level loads, since the vehicle is chosen during the spawn. An index
    // outside the table is logged and falls back to entry 0.
    rt::Prefs::SetInt(*engine, "SelectedPlayerVehicleIndex", 9);
    QX_GamePlayManager& m = StartWave();
    ASSERT_TRUE(m.playerVehicle);
    EXPECT_TRUE(log.Contains("Stored vehicle index 9 is not in the vehicle table"));
    EXPECT_EQ(m.playerVehicle->gameObject().name, "Vehicle_Scout");
}

TEST_F(Session, AVehicleTemplateWithoutAControllerFailsTheSpawnByNameAndTheSceneGoesOn) {
    // The template has the player component that a table entry refers to but no vehicle
    // controller, so it can be put into the table and fails only when it is spawned.
    engine->templates().Add("Vehicle_NoController", rt::Json::parse(R"({"name": "Vehicle_NoController",
        "components": [{"type": "Rigidbody"}, {"type": "QX_PlayerManager"}]})"), "test");
    // A reference to the shared table, not a copy: the entry added below is seen by the spawn and
    // has to be taken out again.
    auto& table = QX_PlayerVehicles::Instance()->playerVehicles;
    QX_PlayerVehicles::SelectablePlayerVehicles entry;
    entry.vehicle = engine->templates().Get("Vehicle_NoController").GetComponent<QX_PlayerManager>();
    table.push_back(entry);
    rt::Prefs::SetInt(*engine, "SelectedPlayerVehicleIndex", int(table.size()) - 1);
    bool spawned = false;
    auto sub = QX_GamePlayManager::OnPlayerSpawned.Subscribe([&](QX_PlayerManager*) { spawned = true; });
    QX_GamePlayManager& m = StartWave();
    Run(0.5);
    // Taken out before the checks, so the table has its own length back whatever they find.
    table.pop_back();
    QX_GamePlayManager::OnPlayerSpawned.Unsubscribe(sub);
    EXPECT_TRUE(log.Contains("Vehicle_NoController has no VehicleController")) << "the error names the template";
    EXPECT_EQ(log.Errors(), 1u) << "only the spawn failed";
    EXPECT_FALSE(m.playerVehicle);
    EXPECT_FALSE(spawned);
    EXPECT_NE(QX_WaveManager::Instance(*engine), nullptr) << "the scene runs on";
}

}  // namespace
}  // namespace game::test
