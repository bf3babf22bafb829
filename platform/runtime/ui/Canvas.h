// The root of a tree of interface objects. A screen-space canvas covers the window
// and scales its layout from a reference resolution, and a portrait screen picks
// the portrait reference and each object's PortraitRect, where it has one. No
// text of a screen-space canvas is drawn smaller than minimumTextSize pixels: on
// a small screen the whole layout scales up instead, so panels are made to fit a
// canvas as small as the screen divided by that scale. A world-space canvas is a
// rect (its RectTransform's size, in canvas units turned into world units by the
// object's Transform) drawn where it stands in the world: health bars over zombies,
// floating points labels.
#pragma once

#include <vector>

#include "platform/runtime/core/Component.h"

namespace rt {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };
RT_ENUM(CanvasRenderMode, "ScreenSpace", "WorldSpace");

class Canvas : public Behaviour {
    RT_TYPE(Canvas, Behaviour)
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    bool scaleWithScreenSize = true;          // false: one canvas unit is one pixel
    Vec2 referenceResolution{1920, 1080};     // the screen the layout was made for
    Vec2 portraitReferenceResolution{0, 0};   // the same in portrait; zero: the above turned on its side
    float matchWidthOrHeight = 0.5f;          // 0 follows the width, 1 the height
    float minimumTextSize = 12;               // pixels (window units); 0: no floor
    // Pixels: a text that the scale would draw smaller is drawn at this size instead
    // (the layout stays; a hint may outgrow its rect a little); 0: none. For canvases
    // whose layout cannot grow as a whole at small screens.
    float smallestDrawnText = 0;
    int sortingOrder = 0;                     // higher screen canvases are drawn on top

    bool isRootCanvas() const;
    // The smallest font size (canvas units) of the texts under this canvas, shown
    // or not, so the floor does not change with the panel on show; 0 without any.
    float SmallestFontSize() const;
    // Enabled canvases in the order they were enabled.
    static std::vector<Canvas*> Enabled(Engine& engine);

private:
    void OnEnable() override;
    void OnDisable() override;
    unsigned long long enableOrder = 0;
    friend class UiSystem;
};

}  // namespace rt
