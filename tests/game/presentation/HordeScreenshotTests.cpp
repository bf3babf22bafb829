// A wave's arena in a real window (offscreen) with a thousand zombies of every
// kind around the player vehicle, some of them dead in their blood, the vehicle
// smoking and burning: the frame stays within the draw calls a phone can afford
// at the lowest and the highest quality, however many copies and looks there
// are. Frames are kept under build/screenshots/horde for a look.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Window.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace game::test {
namespace {

class HordePictures : public GameTest, public ::testing::WithParamInterface<const char*> {
protected:
    HordePictures() : GameTest(WindowedTestOptions(640, 360)) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
        renderer = engine->GetSystem<rt::RenderSystem>();
    }
    ~HordePictures() override {
        rt::Quality::SetLevel(*engine, 3);
    }
    int Draws(const std::string& what) {
        rt::test::TakeScreenshot(*engine, *window, "horde/" + what);
        return renderer->lastDrawCalls();
    }
    rt::Window* window = nullptr;
    rt::RenderSystem* renderer = nullptr;
};

// Each arena in its light: the farm by day, the town at dusk, the graveyard at night.
TEST_P(HordePictures, AThousandZombiesAroundABurningVehicleStayWithinThirtyDrawCalls) {
    const std::string scene = GetParam();
    LoadScene(scene);
    QX_PlayerManager* vehicle = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get()) != nullptr; }, 2));
    Run(8, 0.1);  // past the intro and the countdown
    const char* kinds[] = {"Zombie_Walker", "Zombie_Runner", "Zombie_Brute", "Zombie_Thrower"};
    const rt::Transform& car = vehicle->transform();
    std::vector<QX_Enemy*> horde;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i % 40 - 20) * 1.4f, z = 8 + float(i / 40) * 1.4f;
        const rt::Vec3 at = car.position() + car.right() * x + car.forward() * z;
        rt::GameObject* zombie = engine->Instantiate(engine->templates().Get(kinds[i % 4]), rt::Vec3(at.x, 0, at.z),
                                                 rt::math::LookRotation(-car.forward()));
        horde.push_back(zombie->GetComponent<QX_Enemy>());
    }
    Run(0.1, 0.05);
    for (size_t i = 0; i < horde.size(); i += 7) horde[i]->Damage(horde[i]->hp + 1);
    vehicle->hp = 5;  // smoke and fire
    Run(1.5, 0.05);   // the dead fall and spill their blood
    if (rt::GameObject* canvas = Find("Canvas")) canvas->SetActive(false);  // the arena alone, for the pictures
    for (int level : {0, 3, 5}) {
        SCOPED_TRACE(level);
        rt::Quality::SetLevel(*engine, level);
        engine->Frame(0.02);
        EXPECT_LE(Draws(scene + "-quality-" + std::to_string(level)), 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Arenas, HordePictures, ::testing::Values("Level_Wave01", "Level_Wave12", "Level_Wave21"),
                         [](const auto& info) { return std::string(info.param).substr(6); });

}  // namespace
}  // namespace game::test
