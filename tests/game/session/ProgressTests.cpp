/*
 * Checks the stored progress of the player, the wave indices and the coin balance, through the
 * static calls of QX_API and through the raw preference keys beneath them. The stored next wave
 * may run one past the wave table while the getters clamp what they return, so key and getter are
 * compared side by side. Tests that need a certain number of waves resize the shared table first,
 * because the clamping is measured against its length. The last test looks at the loaded data
 * assets and at the defaults of a fresh record instead.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_QualityOptions.h"
#include "game/session/QX_Settings.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class Progress : public GameTest {
protected:
    // The worked example plays five waves.
    void UseWaves(size_t count) { QX_Waves::Instance()->wave.resize(count); }
    // Reads the raw key, so a value that the getters would clamp stays visible; a key that was
    // never written reads as 0.
    int Stored(const char* key) { return rt::Prefs::GetInt(*engine, key, 0); }
};

TEST_F(Progress, WinningEveryWaveInTurnThenReplayingFollowsTheWorkedExample) {
    UseWaves(5);
    struct Step {
        const char* what;
        std::function<void()> act;
        int next, selected, nextWave, latestWave;
    };
    // The rows run in order and each builds on the progress left by the rows before it, so none
    // can be moved or run alone. Winning wave 4, the last of five, stores a next index of 5 while
    // the selection stays at 4. SetWave(1) moves the selection alone, and winning wave 1 again
    // advances it to 2 without touching the stored 5.
    const Step steps[] = {
        {"nothing stored", [] {}, 0, 0, 0, 0},
        {"winning wave 0", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 1, 1, 1, 1},
        {"winning wave 1", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 2, 2, 2, 2},
        {"winning wave 2", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 3, 3, 3, 3},
        {"winning wave 3", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 4, 4, 4, 4},
        {"winning wave 4", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 5, 4, 4, 4},
        {"winning wave 4 again", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 5, 4, 4, 4},
        {"SetWave(1)", [] { QX_API::SetWave(1); }, 5, 1, 4, 1},
        {"winning wave 1 again", [] { QX_API::ClearedWave(QX_API::GetLatestWave()); }, 5, 2, 4, 2},
        {"SetWave(7)", [] { QX_API::SetWave(7); }, 5, 4, 4, 4},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Stored("NextWaveIndex"), s.next) << s.what;
        EXPECT_EQ(Stored("SelectedWaveIndex"), s.selected) << s.what;
        EXPECT_EQ(QX_API::GetNextWave(), s.nextWave) << s.what;
        EXPECT_EQ(QX_API::GetLatestWave(), s.latestWave) << s.what;
    }
}

TEST_F(Progress, BalanceAndWaveEdges) {
    EXPECT_EQ(QX_API::GetCurrency(), 0);
    QX_API::AddCurrency(30);
    QX_API::ConsumeCurrency(20);
    EXPECT_EQ(QX_API::GetCurrency(), 10);
    // Winning wave 0 unlocks wave 1, so the request for wave 5 on the next line is cut down to 1.
    QX_API::ClearedWave(0);
    QX_API::SetWave(5);
    EXPECT_EQ(QX_API::GetLatestWave(), 1) << "an index above the unlocked wave selects the unlocked one";
    // With no waves there is no index to clamp to, so the getter returns -1, which must not be
    // used to index the table.
    UseWaves(0);
    EXPECT_EQ(QX_API::GetNextWave(), -1) << "an empty wave table";
}

TEST_F(Progress, CoinsSaturateAtTheIntegerRangeAndNeverGoBelowZero) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* what;
        int stored;
        std::function<void()> act;
        int balance;
    };
    // The sums here leave the int range: the maximum minus 10 plus 100 would overflow, and the
    // minimum has no positive counterpart, so consuming it cannot be done by plain negation. 5
    // plus 2147483648 has to stop at the maximum.
    const Case cases[] = {
        {"a payout near the maximum stops at it", kMax - 10, [] { QX_API::AddCurrency(100); }, kMax},
        {"the maximum twice", kMax, [] { QX_API::AddCurrency(kMax); }, kMax},
        {"spending more than the balance leaves 0", 30, [] { QX_API::ConsumeCurrency(50); }, 0},
        {"a negative payout takes at most the balance", 30, [] { QX_API::AddCurrency(kMin); }, 0},
        {"consuming a negative amount adds, up to the maximum", 5, [] { QX_API::ConsumeCurrency(kMin); }, kMax},
        {"a stored debt reads as 0", -20, [] {}, 0},
        {"a stored debt plus a payout is the payout", -20, [] { QX_API::AddCurrency(7); }, 7},
    };
    for (const Case& c : cases) {
        // Writing the key directly gives each case its own start, including the debt of -20, so
        // the order of the rows does not matter.
        rt::Prefs::SetInt(*engine, "Currency", c.stored);
        c.act();
        EXPECT_EQ(QX_API::GetCurrency(), c.balance) << c.what;
    }
}

TEST_F(Progress, StoredWaveIndicesAreClampedIntoTheWaveTable) {
    UseWaves(5);
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int next, selected;
        int nextWave, latestWave;
    };
    // A selection is limited by the unlocked wave, not just by the table: with 2 unlocked, a huge
    // selection gives 2, while with both values huge the table's last index, 4, is the limit.
    const Case cases[] = {
        {-2147483647, 0, 0, 0}, {3, -2, 3, 0}, {-1, -1, 0, 0}, {kMax, kMax, 4, 4}, {2, kMax, 2, 2},
    };
    for (const Case& c : cases) {
        rt::Prefs::SetInt(*engine, "NextWaveIndex", c.next);
        rt::Prefs::SetInt(*engine, "SelectedWaveIndex", c.selected);
        EXPECT_EQ(QX_API::GetNextWave(), c.nextWave) << c.next << ", " << c.selected;
        EXPECT_EQ(QX_API::GetLatestWave(), c.latestWave) << c.next << ", " << c.selected;
    }
    // The selection still holds the maximum from the last row. With the next index at -7 both
    // clamp to wave 0, and the win must store 1, not -7 + 1 = -6.
    rt::Prefs::SetInt(*engine, "NextWaveIndex", -7);
    QX_API::ClearedWave(QX_API::GetLatestWave());
    EXPECT_EQ(Stored("NextWaveIndex"), 1) << "winning the clamped wave 0 unlocks wave 1";
}

TEST_F(Progress, DataAssetsLoadOnceWithTheirContentAndRecordsHaveTheirDefaults) {
    // Both calls must give the same object, since a change such as resizing the wave table has to
    // be seen by the code under test.
    EXPECT_EQ(QX_Settings::Instance(), QX_Settings::Instance());
    EXPECT_TRUE(QX_Settings::Instance()->pointsCanvas) << "template references resolve";
    // This needs the table as it was loaded: a length of 5 left over from another test would fail
    // here.
    EXPECT_GE(QX_Waves::Instance()->wave.size(), 20u);
    ASSERT_EQ(QX_PlayerVehicles::Instance()->playerVehicles.size(), 3u);
    EXPECT_TRUE(QX_PlayerVehicles::Instance()->playerVehicles[0].vehicle);
    const QX_QualityOptions fresh;
    EXPECT_EQ(fresh.lowName, "Low Name");
    EXPECT_EQ(fresh.lowIndex, 0);
    EXPECT_EQ(fresh.medName, "Medium Name");
    EXPECT_EQ(fresh.medIndex, 1);
    EXPECT_EQ(fresh.highName, "High Name");
    EXPECT_EQ(fresh.highIndex, 2);
}

}  // namespace
}  // namespace game::test
