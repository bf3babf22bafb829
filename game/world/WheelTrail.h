// What the player's vehicle leaves behind on the arena floor: a strip of tyre tread
// under every wheel that rolls on the ground, darker where the tyre slides, and dust
// kicked up behind the wheels when it drives fast or slides. It lives in the arena
// rather than on the vehicle, so every vehicle marks the ground the arena's way (dry
// dirt raises dust, wet mud barely any); it follows whichever vehicle is the active
// player vehicle and starts over when that changes.
#pragma once

#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

namespace rt {
class DecalLayer;
class ParticleSystem;
class VehicleController;
}  // namespace rt

class WheelTrail : public rt::Behaviour {
    RT_TYPE(WheelTrail, rt::Behaviour)
public:
    rt::Ref<rt::DecalLayer> layer;      // where the tread marks go; none: no marks
    rt::Ref<rt::ParticleSystem> dust;   // moved to a wheel's contact and emitted from there; none: no dust
    float groundHeight = 0;             // the arena floor; contacts well above it (a prop, a body) leave nothing
    float treadWidth = 0.3f;            // metres
    float segmentLength = 0.8f;         // metres of track per mark, at least 0.1
    float minimumSpeed = 1;             // metres per second below which a wheel leaves nothing
    rt::Color rollColor{0.09f, 0.075f, 0.06f, 0.35f};  // a rolling tyre's print; alpha is its strength
    rt::Color skidColor{0.05f, 0.045f, 0.04f, 0.75f};  // a sliding tyre's streak
    float skidSpeed = 2.5f;             // sideways metres per second from which a tyre slides
    float dustPerMetre = 0.5f;          // puffs per metre a wheel rolls at full dust
    float dustSpeed = 12;               // metres per second at which rolling raises full dust
    float skidDust = 2;                 // how much more dust a sliding tyre raises

    // Whether a wheel moving `travel` (world metres this frame) while pointing
    // along `heading` (a unit vector on the ground) slides: its sideways speed over
    // `seconds` reaches `skidSpeed`.
    bool Slides(rt::Vec3 travel, rt::Vec3 heading, float seconds) const;

protected:
    void LateUpdate() override;

private:
    struct Wheel {
        bool down = false;      // touched the floor in the last frame
        rt::Vec3 from{0};       // where the current mark starts
        bool sliding = false;   // how the current mark is drawn
        float dustOwed = 0;     // fractional puffs carried to the next frame
    };
    void Follow(const rt::VehicleController& vehicle, float seconds);
    void Mark(Wheel& state, rt::Vec3 to);

    rt::Ref<rt::VehicleController> following;
    std::vector<Wheel> wheels;
};
