// Placement of an interface object inside its parent's rect (see Layout.h for the
// rules). An interface object without one fills its parent. The object's Transform
// still counts, so animations can move and scale widgets: its local position (x, y)
// is added in canvas units and its local scale (x, y) scales about the pivot.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/ui/Layout.h"

namespace rt {

class PortraitRect;

class RectTransform : public Component {
    RT_TYPE(RectTransform, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rect
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};      // fractions of this rect
    Vec2 anchoredPosition{0, 0}; // canvas units from the anchors to the pivot
    Vec2 sizeDelta{100, 100};    // canvas units added to the anchored region's size

    // Edges relative to the anchors: lower-left and upper-right corners.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Anchors on the parent's corners, no size delta: the rect fills its parent.
    void Stretch();

    // This rect placed in `parent` (canvas units), with the object's Transform
    // applied; by `portrait`'s anchors, pivot, position and size instead of these
    // when given.
    ui::Rect Place(const ui::Rect& parent, const PortraitRect* portrait = nullptr) const;
};

}  // namespace rt
