#include <gtest/gtest.h>

#include "game/presentation/QX_VehicleWear.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class VehicleWear : public GameTest {};

// Every player vehicle smokes once its health is down to a third of what it started
// with and burns at a tenth; mended, it stops again.
TEST_F(VehicleWear, EveryVehicleSmokesAtAThirdOfItsHealthAndBurnsAtATenth) {
    struct Step {
        float share;  // of the starting health
        bool smoke, fire;
    };
    const Step steps[] = {{1, false, false},   {0.34f, false, false}, {0.33f, true, false}, {0.11f, true, false},
                          {0.1f, true, true},  {0.02f, true, true},   {0.5f, false, false}};
    LoadScene("Level_Wave01");
    Run(0.04);
    for (const auto& entry : QX_PlayerVehicles::Instance()->playerVehicles) {
        SCOPED_TRACE(entry.vehicle->gameObject().name);
        QX_PlayerManager* player = rt::InstantiateComponent(*engine, *entry.vehicle, rt::Vec3(0, 0.5f, -60), rt::Quat(1, 0, 0, 0));
        rt::GameObject* car = &player->gameObject();
        Run(0.04);
        auto* wear = car->GetComponent<QX_VehicleWear>();
        ASSERT_NE(wear, nullptr);
        ASSERT_TRUE(wear->smoke && wear->fire);
        const float full = player->hp;
        for (const Step& s : steps) {
            player->hp = full * s.share;
            Run(0.04);
            EXPECT_EQ(wear->smoke->activeSelf(), s.smoke) << "at " << s.share;
            EXPECT_EQ(wear->fire->activeSelf(), s.fire) << "at " << s.share;
        }
        engine->Destroy(car);
        Run(0.04);
    }
}

}  // namespace
}  // namespace game::test
