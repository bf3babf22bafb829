#include <gtest/gtest.h>

#include "game/session/QX_API.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

using WaveList = GarageTest;

auto& Waves() { return QX_Waves::Instance()->wave; }

// The wave copies of each row of the list, in order.
std::vector<std::vector<rt::GameObject*>> Rows(QX_MainMenuManager& g) {
    std::vector<std::vector<rt::GameObject*>> rows;
    for (const auto& line : g.waveButton.lines) {
        rows.emplace_back();
        for (rt::Transform* t : line->transform().children())
            if (&t->gameObject() != g.waveButton.content.Get()) rows.back().push_back(&t->gameObject());
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool Locked(rt::GameObject& wave) { return wave.transform().Find("Locked")->gameObject().activeSelf(); }
bool Playable(rt::GameObject& wave) { return wave.transform().Find("Play")->gameObject().activeSelf(); }

TEST_F(WaveList, TenWavesToARow) {
    struct Case {
        size_t waves;
        std::vector<size_t> rows;
    };
    for (const Case& c : {Case{21, {10, 10, 1}}, Case{25, {10, 10, 5}}, Case{31, {10, 10, 10, 1}}}) {
        SCOPED_TRACE(c.waves);
        const auto last = Waves().back();
        Waves().resize(c.waves, last);
        QX_MainMenuManager& g = OpenGarage();
        std::vector<size_t> sizes;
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
    for (int next : {0, 3}) {
        SCOPED_TRACE(next);
        rt::Prefs::SetInt("NextWaveIndex", next);
        QX_MainMenuManager& g = OpenGarage();
        int i = 0;
        for (const auto& row : Rows(g))
            for (rt::GameObject* wave : row) {
                EXPECT_EQ(Playable(*wave), i <= next) << i;
                EXPECT_EQ(Locked(*wave), i > next) << i;
                ++i;
            }
        EXPECT_EQ(i, int(Waves().size()));
    }
}

// Runs until the garage's wave load has replaced it; returns the loaded scene's name.
std::string FinishLoad(GarageTest& t, std::vector<float>* progress = nullptr) {
    QX_MainMenuManager* g = QX_MainMenuManager::Instance();
    rt::Engine& engine = rt::Engine::Current();
    for (int frame = 0; frame < 500 && engine.scenes().GetActiveScene().buildIndex() == 0; ++frame) {
        if (progress && g) progress->push_back(g->loadingBar->value());
        engine.Frame(0.02);
    }
    (void)t;
    return engine.scenes().GetActiveScene().name();
}

TEST_F(WaveList, PickingAWaveLoadsTheWaveThatIsPlayed) {
    struct Case {
        int next, picked;
        std::string scene;
        int stored;
    };
    // The store caps a pick beyond the next unlocked wave; the scene loaded follows.
    for (const Case& c : {Case{4, 4, "Level_Wave05", 4}, Case{1, 4, "Level_Wave02", 1}, Case{6, 2, "Level_Wave03", 2}}) {
        SCOPED_TRACE(c.picked);
        rt::Prefs::SetInt("NextWaveIndex", c.next);
        QX_MainMenuManager& g = OpenGarage();
        log.Clear();
        g.SelectWave(c.picked);
        EXPECT_TRUE(log.Contains("Selected Wave " + std::to_string(c.picked)));
        EXPECT_TRUE(g.loadingMenu->activeSelf());
        EXPECT_EQ(rt::Prefs::GetInt("SelectedWaveIndex", -1), c.stored);
        EXPECT_EQ(FinishLoad(*this), c.scene);
    }
}

TEST_F(WaveList, ClickingAWaveCopyPlaysThatWave) {
    rt::Prefs::SetInt("NextWaveIndex", 2);
    QX_MainMenuManager& g = OpenGarage();
    g.OpenMenu(g.sceneSelectMenu.Get());
    rt::GameObject* second = Rows(g).at(0).at(1);
    ASSERT_TRUE(rt::ClickInterfaceObject(second->transform().Find("Play")->gameObject()));
    EXPECT_TRUE(log.Contains("Selected Wave 1"));
    EXPECT_EQ(FinishLoad(*this), "Level_Wave02");
}

TEST_F(WaveList, NextWaveAfterTheLastIsTheLastAgainBehindARealProgressBar) {
    const int n = int(Waves().size());
    rt::Prefs::SetInt("NextWaveIndex", n);  // every wave won
    QX_MainMenuManager& g = OpenGarage();
    EXPECT_EQ(g.nextWaveButton->GetComponentInChildren<rt::Text>(true)->text, "Play\nWave " + std::to_string(n));
    g.OpenNextWave();
    EXPECT_TRUE(g.loadingMenu->activeSelf());
    EXPECT_EQ(rt::Prefs::GetInt("SelectedWaveIndex", -1), n - 1);
    std::vector<float> progress;
    EXPECT_EQ(FinishLoad(*this, &progress), Waves().back().sceneName);
    const bool between = std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; });
    EXPECT_TRUE(between) << "the bar shows the load's progress while it runs";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

}  // namespace
}  // namespace menu::test
