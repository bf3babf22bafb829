// The wave's interface drawn over the arena in a real window (offscreen), at a
// wide, a 4:3, a portrait and a small window: the entrance panel, play with the
// bars and the zombie bars, the options, wave-over and game-over panels. Each
// frame is kept under build/screenshots/hud for a look, and checked where its
// colours say something: the start control, the health fill, the result title.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/QX_UIManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/GameTest.h"
#include "tests/game/ScreenShapes.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace game::test {
namespace {

// Frames are drawn by software on machines without a GPU: long steps keep it quick.
constexpr double kDt = 0.1;


class HudPictures : public GameTest, public ::testing::WithParamInterface<Shape> {
protected:
    HudPictures() : GameTest(WindowedTestOptions(GetParam().width, GetParam().height)) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
    }

    rt::ImageData Shoot(const std::string& what) {
        return rt::test::TakeScreenshot(*engine, *window, "hud/" + std::string(GetParam().name) + "-" + what);
    }
    // The share of an object's on-screen rect (shrunk by a margin) close to a colour.
    float Share(const rt::ImageData& img, const std::string& path, rt::Color c, float margin = 4, int tolerance = 40) {
        const auto r = engine->GetSystem<rt::UiSystem>()->ScreenRect(Find("Canvas")->transform().Find(path)->gameObject());
        if (!r) return 0;
        // Interface pixels to framebuffer pixels (high-DPI windows have more).
        const float sx = float(img.width) / window->size().x, sy = float(img.height) / window->size().y;
        int hit = 0, all = 0;
        for (int y = int((r->min.y + margin) * sy); y < int((r->max.y - margin) * sy); ++y)
            for (int x = int((r->min.x + margin) * sx); x < int((r->max.x - margin) * sx); ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
                hit += std::abs(p[0] - int(c.r * 255)) <= tolerance && std::abs(p[1] - int(c.g * 255)) <= tolerance &&
                       std::abs(p[2] - int(c.b * 255)) <= tolerance;
                ++all;
            }
        return all ? float(hit) / float(all) : 0;
    }

    rt::Window* window = nullptr;
};

TEST_P(HudPictures, EveryPanelIsDrawnOverTheArena) {
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 2);  // wave 3: three kinds of zombie
    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 2);
    LoadScene("Level_Wave03");
    Run(1.5, kDt);  // into the intro flight
    engine->GetSystem<rt::UiSystem>()->ForceTouchControls(true);
    const rt::Color startRed{0.78f, 0.22f, 0.12f, 1};
    EXPECT_GT(Share(Shoot("entrance"), "Entrance/Start", startRed), 0.5f);

    auto* hud = engine->FindObjectOfType<QX_UIManager>();
    hud->StartGame();
    ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies > 0; }, 5, kDt));
    Run(1.5, kDt);
    auto zombies = engine->FindObjectsOfType<QX_Enemy>();
    for (size_t i = 0; i < zombies.size(); i += 3) zombies[i]->Damage(1000);
    for (size_t i = 1; i < zombies.size(); i += 4) zombies[i]->Damage(40);
    QX_GamePlayManager::Instance(*engine)->playerVehicle->ChangeHP(-22);
    Run(0.5, kDt);
    const rt::ImageData play = Shoot("play");
    EXPECT_GT(Share(play, "GamePlay/Status/Health/Fill Area/Fill", {0.35f, 0.82f, 0.3f, 1}, 2), 0.5f);
    EXPECT_GT(Share(play, "GamePlay/Zombies/Zombie1/Fill Area/Fill", {0.55f, 0.72f, 0.2f, 1}, 2), 0.5f);

    hud->PauseGame();
    Run(0.1);
    EXPECT_GT(Share(Shoot("options"), "Options/Resume", startRed), 0.5f);
    // Every control of the pause panel can be seen and pressed: none covers another.
    {
        rt::GameObject& canvas = *Find("Canvas");
        const char* controls[] = {"Options/Resume", "Options/Restart", "Options/Quit", "Options/Controls/Low",
                                  "Options/Controls/Medium", "Options/Controls/High"};
        for (size_t i = 0; i < std::size(controls); ++i)
            for (size_t j = i + 1; j < std::size(controls); ++j) {
                const auto a = engine->GetSystem<rt::UiSystem>()->ScreenRect(canvas.transform().Find(controls[i])->gameObject());
                const auto b = engine->GetSystem<rt::UiSystem>()->ScreenRect(canvas.transform().Find(controls[j])->gameObject());
                ASSERT_TRUE(a && b) << controls[i] << " " << controls[j];
                EXPECT_FALSE(a->min.x < b->max.x && b->min.x < a->max.x && a->min.y < b->max.y && b->min.y < a->max.y)
                    << controls[i] << " covers " << controls[j];
            }
    }
    hud->PauseGame();

    QX_GamePlayManager::Instance(*engine)->FinishGame(true);
    Run(0.1);
    EXPECT_GT(Share(Shoot("wave-over"), "WaveOver/Next", startRed), 0.5f);

    // The same wave lost, in a scene of its own.
    LoadScene("Level_Wave03");
    Run(0.1);
    hud = engine->FindObjectOfType<QX_UIManager>();
    hud->StartGame();
    Run(0.5, kDt);
    QX_GamePlayManager::Instance(*engine)->playerVehicle->currentScore = 35;
    QX_GamePlayManager::Instance(*engine)->playerVehicle->ChangeHP(-1000);
    Run(1, kDt);
    EXPECT_GT(Share(Shoot("game-over"), "GameOver/Restart", startRed), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudPictures,
                         ::testing::Values(Shape{"wide", 1280, 720}, Shape{"four-three", 1024, 768},
                                           Shape{"portrait", 540, 1170}, Shape{"small", 640, 360}),
                         ShapeTestName<::testing::TestParamInfo<Shape>>);

}  // namespace
}  // namespace game::test
