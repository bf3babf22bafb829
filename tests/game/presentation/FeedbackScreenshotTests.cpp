// The feedback of a wave drawn in a real window (offscreen): a vehicle hurt among
// struck zombies, with their numbers, the red edge and the vehicle's marker; then
// the last few zombies, out of view, with the arrows at the edge. The frames are
// kept under build/screenshots/feedback for a look and checked where their
// colours say something: a red edge, orange arrows where the arrows were placed.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/DamageEdge.h"
#include "game/presentation/OffscreenArrows.h"
#include "game/presentation/PlayerMarker.h"
#include "game/presentation/QX_UIManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/GameTest.h"
#include "tests/game/ScreenShapes.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace game::test {
namespace {

constexpr double kDt = 0.1;  // long steps: frames are drawn by software on machines without a GPU

class FeedbackPictures : public GameTest, public ::testing::WithParamInterface<Shape> {
protected:
    FeedbackPictures() : GameTest(WindowedTestOptions(GetParam().width, GetParam().height)) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
    }

    rt::ImageData Shoot(const std::string& what) {
        return rt::test::TakeScreenshot(*engine, *window, "feedback/" + std::string(GetParam().name) + "-" + what);
    }
    // The mean of red minus the mean of green and blue over a rect of the image
    // (fractions of its size).
    static float Redness(const rt::ImageData& img, float x0, float y0, float x1, float y1) {
        double sum = 0;
        int n = 0;
        for (int y = int(y0 * img.height); y < int(y1 * img.height); ++y)
            for (int x = int(x0 * img.width); x < int(x1 * img.width); ++x) {
                const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
                sum += p[0] - 0.5 * (p[1] + p[2]);
                ++n;
            }
        return n ? float(sum / n) : 0;
    }
    // The share of pixels near `c` in a square of `side` pixels around a point
    // given in pixels from the bottom-left of the window.
    static float ShareNear(const rt::ImageData& img, rt::Vec2 at, float side, float sx, float sy, rt::Color c) {
        int hit = 0, all = 0;
        for (int y = int((at.y - side / 2) * sy); y < int((at.y + side / 2) * sy); ++y)
            for (int x = int((at.x - side / 2) * sx); x < int((at.x + side / 2) * sx); ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* p = &img.rgba[(size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4];
                hit += std::abs(p[0] - int(c.r * 255)) < 60 && std::abs(p[1] - int(c.g * 255)) < 60 &&
                       std::abs(p[2] - int(c.b * 255)) < 60;
                ++all;
            }
        return all ? float(hit) / float(all) : 0;
    }

    rt::Window* window = nullptr;
};

TEST_P(FeedbackPictures, AHurtVehicleAmongStruckZombiesThenArrowsToTheLastOnes) {
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 2);
    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 2);
    LoadScene("Level_Wave03");
    Run(0.2, kDt);
    engine->FindObjectOfType<QX_UIManager>()->StartGame();
    ASSERT_TRUE(RunUntil([this] { return QX_WaveManager::Instance(*engine)->totalEnemies > 0; }, 12, kDt));
    Run(1, kDt);
    QX_PlayerManager* vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
    ASSERT_NE(vehicle, nullptr);

    // Zombies close around the vehicle, struck, while it takes a blow.
    std::vector<QX_Enemy*> living = QX_Enemy::Living(*engine);
    ASSERT_GE(living.size(), 6u);
    const rt::Transform& v = vehicle->transform();
    for (size_t i = 0; i < 4; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        living[i]->transform().SetPosition(v.position() + v.forward() * (3.0f + 1.5f * float(i / 2)) + v.right() * (side * 1.6f));
        living[i]->moveSpeed = 0;
    }
    engine->Frame(0.02);
    const rt::ImageData calm = Shoot("calm");
    for (size_t i = 0; i < 4; ++i) living[i]->Damage(7 + float(i));
    living[0]->Damage(5);
    vehicle->ChangeHP(-18);
    engine->Frame(0.02);
    const rt::ImageData hurt = Shoot("hurt");
    const float edgeBefore = Redness(calm, 0, 0, 0.04f, 1), edgeAfter = Redness(hurt, 0, 0, 0.04f, 1);
    EXPECT_GT(edgeAfter, edgeBefore + 20) << "the left edge turns red";
    EXPECT_LT(std::abs(Redness(hurt, 0.45f, 0.45f, 0.55f, 0.55f) - Redness(calm, 0.45f, 0.45f, 0.55f, 0.55f)), 15)
        << "the middle stays clear";

    // The marker's ring and the flashes cost no draw call: the ring's bars share the
    // box mesh of the scene, and a flash is a colour of each drawn copy.
    auto* renderer = engine->GetSystem<rt::RenderSystem>();
    ASSERT_NE(renderer, nullptr);
    // Both counts from the same moment (frames of no time), so that nothing else in
    // view comes or goes in between.
    engine->Frame(0);
    const int drawsWithAll = renderer->lastDrawCalls();
    engine->FindObjectOfType<PlayerMarker>()->ring()->SetActive(false);
    engine->Frame(0);
    const int drawsWithout = renderer->lastDrawCalls();
    engine->FindObjectOfType<PlayerMarker>()->ring()->SetActive(true);
    RecordProperty("draw_calls", drawsWithAll);
    EXPECT_EQ(drawsWithAll, drawsWithout) << "with the ring and flashes " << drawsWithAll << ", without " << drawsWithout;

    // The last three, far out of view on either side and behind.
    Run(2, kDt);
    living = QX_Enemy::Living(*engine);
    const rt::Vec3 far[3] = {v.position() + v.right() * 60.0f, v.position() - v.right() * 60.0f, v.position() - v.forward() * 80.0f};
    for (size_t i = 0; i < living.size(); ++i) {
        if (i < 3) {
            living[i]->transform().SetPosition({far[i].x, 0, far[i].z});
            living[i]->moveSpeed = 0;
        } else {
            living[i]->Damage(1e6f);
        }
    }
    Run(0.2, kDt);
    const auto& shown = engine->FindObjectOfType<OffscreenArrows>()->shown();
    EXPECT_FALSE(shown.empty());
    const rt::ImageData last = Shoot("last-few");
    const rt::Canvas& canvas = *Find("Canvas")->GetComponent<rt::Canvas>();
    const float scale = engine->GetSystem<rt::UiSystem>()->ScaleFactorOf(canvas);
    const float sx = float(last.width) / window->size().x, sy = float(last.height) / window->size().y;
    const OffscreenArrows& arrows = *engine->FindObjectOfType<OffscreenArrows>();
    for (const OffscreenArrows::Shown& s : shown)
        EXPECT_GT(ShareNear(last, s.position * scale, arrows.size * scale * 0.25f, sx, sy, arrows.fill), 0.3f)
            << "an orange arrow at " << s.position.x << ", " << s.position.y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, FeedbackPictures,
                         ::testing::Values(Shape{"wide", 1280, 720}, Shape{"portrait", 540, 1170}),
                         ShapeTestName<::testing::TestParamInfo<Shape>>);

}  // namespace
}  // namespace game::test
