/*
 * Turns anchors, pivot and offsets into a rect inside the parent's. The offset setters move one
 * corner by changing size and position together; Place works from the current fields and changes
 * none of them.
 */
#include "platform/runtime/ui/RectTransform.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/PortraitRect.h"

namespace rt {

RT_REFLECT(RectTransform) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::SetOffsetMin(Vec2 value) {
    const Vec2 offset = value - offsetMin();
    sizeDelta -= offset;
    // Weighting by 1 - pivot leaves offsetMax where it was: at size 100 and pivot 0.5, moving the
    // minimum from -50 to -30 gives size 80 and position 10, so the maximum stays 50.
    anchoredPosition += offset * (Vec2(1) - pivot);
}

void RectTransform::SetOffsetMax(Vec2 value) {
    const Vec2 offset = value - offsetMax();
    sizeDelta += offset;
    // The mirror case: weighting by pivot holds offsetMin still.
    anchoredPosition += offset * pivot;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

ui::Rect RectTransform::Place(const ui::Rect& parent, const PortraitRect* portrait) const {
    const Transform& tf = transform();
    const Vec3 lp = tf.localPosition();
    const Vec3 ls = tf.localScale();
    const Vec2 pivot = portrait ? portrait->pivot : this->pivot;
    ui::Rect r = portrait ? ui::PlaceRect(parent, portrait->anchorMin, portrait->anchorMax, pivot,
                                          portrait->anchoredPosition + Vec2(lp.x, lp.y), portrait->sizeDelta)
                          : ui::PlaceRect(parent, anchorMin, anchorMax, pivot, anchoredPosition + Vec2(lp.x, lp.y), sizeDelta);
    if (ls.x != 1 || ls.y != 1) {
        const Vec2 p = r.min + r.size() * pivot;
        const Vec2 s(ls.x, ls.y);
        r = {p + (r.min - p) * s, p + (r.max - p) * s};
        // A negative scale swaps the corners, so they are put back in order; Rect::Contains needs
        // min below max.
        if (r.min.x > r.max.x) std::swap(r.min.x, r.max.x);
        if (r.min.y > r.max.y) std::swap(r.min.y, r.max.y);
    }
    return r;
}

}  // namespace rt
