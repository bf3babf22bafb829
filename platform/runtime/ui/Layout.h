// Layout maths of the interface, free of objects so it can be checked on its own.
// Canvas units have their origin at the canvas's bottom-left corner with +Y up;
// screen pixels have theirs at the window's top-left corner with +Y down.
#pragma once

#include "platform/runtime/core/Math.h"

namespace rt::ui {

struct Rect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

// Where a child's rect lands inside its parent's: the anchors pick a point (or a
// stretched region) of the parent as fractions of its size; the size delta is added
// to the anchored region's size; the pivot (fractions of the child's own size) is
// placed at the anchored point moved by the anchored position.
Rect PlaceRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

// Scaling a screen-space canvas laid out for `reference` to `screen` pixels:
// match 0 follows the width, 1 the height, and values between blend the two on a
// logarithmic scale (so a wider screen and a taller one are treated alike).
float ScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

// Canvas units to screen pixels for a screen-space canvas of `scale` on a screen
// `screenHeight` pixels tall, and back.
Rect CanvasToScreen(const Rect& canvasRect, float scale, float screenHeight);
Vec2 ScreenToCanvas(Vec2 screenPoint, float scale, float screenHeight);

}  // namespace rt::ui
