/*
 * Places rects inside their parents and converts between canvas units and screen pixels, keeping
 * no state.
 */
#include "platform/runtime/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace rt::ui {

Rect PlaceRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta) {
    const Vec2 size = parent.size();
    const Vec2 lo = parent.min + size * anchorMin;
    const Vec2 hi = parent.min + size * anchorMax;
    // With equal anchors hi - lo is zero, so the size is sizeDelta alone.
    const Vec2 own = (hi - lo) + sizeDelta;
    const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    Rect r;
    r.min = pivotAt - own * pivot;
    r.max = r.min + own;
    return r;
}

float ScaleFactor(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    // Twice the reference width and half its height give w = 1 and h = -1; match 0.5 then yields
    // scale 1.
    return std::exp2(w + (h - w) * std::clamp(match, 0.0f, 1.0f));
}

Rect CanvasToScreen(const Rect& r, float scale, float screenHeight) {
    // The flip turns the canvas top edge into the screen's min.y, so min stays above max on
    // screen.
    return {{r.min.x * scale, screenHeight - r.max.y * scale}, {r.max.x * scale, screenHeight - r.min.y * scale}};
}

Vec2 ScreenToCanvas(Vec2 p, float scale, float screenHeight) {
    if (scale <= 0) return p;
    return {p.x / scale, (screenHeight - p.y) / scale};
}

}  // namespace rt::ui
