// The showroom's turntable in the real garage scene: it turns the disc and the
// shown vehicle together about the disc's centre, whichever vehicle is shown.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/Turntable.h"
#include "platform/runtime/core/Transform.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

using Showroom = GarageTest;

// Degrees about the vertical axis, from -180 to 180: 0 looks along +z and 90 along +x.
float Heading(const rt::Transform& t) {
    const rt::Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
// The signed shorter way round, so crossing the seam does no harm: from 170 to -170 is -340, which
// becomes 20.
float Turned(float from, float to) { return std::remainder(to - from, 360.0f); }

TEST_F(Showroom, TheTurntableTurnsTheShownVehicleWithItAboutItsCentre) {
    QX_MainMenuManager& garage = OpenGarage();
    rt::GameObject& disc = At("Showroom/Turntable");
    auto* turntable = disc.GetComponent<Turntable>();
    ASSERT_NE(turntable, nullptr);
    ASSERT_GT(turntable->degreesPerSecond, 0);
    Run(1);  // the vehicle settles on its wheels

    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        rt::VehicleController* vehicle = rt::VehicleController::activePlayerVehicle();
        ASSERT_NE(vehicle, nullptr);
        const rt::Vec3 centre = disc.transform().position();
        const float discFrom = Heading(disc.transform()), vehicleFrom = Heading(vehicle->transform());
        const rt::Vec3 offset = vehicle->transform().position() - centre;
        Run(2);
        // Has to stay below 180 degrees, since Turned reports a larger turn as one the other way.
        const float expected = turntable->degreesPerSecond * 2;
        EXPECT_NEAR(Turned(discFrom, Heading(disc.transform())), expected, 1);
        EXPECT_NEAR(Turned(vehicleFrom, Heading(vehicle->transform())), expected, 1.5f);
        const rt::Vec3 now = vehicle->transform().position() - centre;
        // The horizontal distance from the centre stays the same on a circle, while x and z alone
        // both change.
        EXPECT_NEAR(std::hypot(now.x, now.z), std::hypot(offset.x, offset.z), 0.05f) << "rides along, not off";
        EXPECT_NEAR(now.y, offset.y, 0.05f) << "stays on its wheels";
        // The second pass measures the next vehicle, fetched anew at the top of the loop after a
        // second to settle.
        garage.SelectNext();
        Run(1);
    }
}

}  // namespace
}  // namespace menu::test
