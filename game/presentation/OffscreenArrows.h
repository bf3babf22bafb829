// Arrows at the edge of the screen towards the zombies out of view, once only a
// few of them are left, so the last stragglers of a wave are easy to find. One
// per zombie, on a screen canvas, each on the line from the screen's middle to
// its zombie (mirrored when the zombie is behind the camera), kept `margin`
// canvas units inside the screen. The arrow pictures, one per step of
// `directions` around the circle, are drawn by code when the component wakes.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/services/Picture.h"

namespace rt {
class Camera;
class Canvas;
class Image;
}  // namespace rt

class OffscreenArrows : public rt::Behaviour {
    RT_TYPE(OffscreenArrows, rt::Behaviour)
public:
    int maxZombies = 5;       // arrows show while at most this many zombies live
    float margin = 44;        // canvas units from the screen's edge to an arrow's middle
    float size = 56;          // canvas units
    float aimHeight = 1;      // world units above a zombie's feet that the arrow points at
    int directions = 32;
    rt::Color fill{1, 0.42f, 0.12f, 1};
    rt::Color rim{0.08f, 0.04f, 0.02f, 0.9f};

    // Where an arrow goes for a point seen at `screen` (pixels from the bottom-left;
    // z the distance in front of the camera) on a screen of `screenSize` pixels,
    // `inset` pixels in from the edges: its middle (pixels from the bottom-left) and
    // the angle it points at (radians, 0 to the right, counter-clockwise). Nothing
    // when the point is on the screen and in front of the camera.
    struct Placement {
        rt::Vec2 position{0};
        float angle = 0;
        rt::Vec2 edge{0};  // the edge it sits on: (1, 0) the right, (0, -1) the bottom, ...
    };
    static std::optional<Placement> Place(rt::Vec3 screen, rt::Vec2 screenSize, float inset);

    // The arrows shown now, in canvas units of their canvas, as placed this frame.
    struct Shown {
        rt::Vec2 position{0};  // from the canvas's bottom-left
        float angle = 0;
        rt::Vec2 edge{0};
        rt::Vec2 along{0};     // the position as a share of the screen
        rt::GameObject* zombie = nullptr;
    };
    const std::vector<Shown>& shown() const { return current; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    rt::Image* ArrowAt(size_t index);

    std::vector<std::shared_ptr<const rt::Picture>> pictures;  // by direction step
    std::vector<rt::Ref<rt::Image>> arrows;
    std::vector<Shown> current;
};
