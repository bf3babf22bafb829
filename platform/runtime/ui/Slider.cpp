/*
 * Keeps a number within a range and turns it into anchors for the fill and the handle. The setters
 * end in Settle, which stores the clamped value, moves the visuals and then reports a change, so
 * hooks see the slider already updated.
 */
#include "platform/runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Slider) {
    t.Field("minValue", &Slider::minimum);
    t.Field("maxValue", &Slider::maximum);
    t.Field("wholeNumbers", &Slider::whole);
    // Bound to the stored number, not to a setter, so it may lie outside the range; value() clamps
    // it at each read.
    t.Field("value", &Slider::raw);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Method("SetValue", &Slider::SetValue);
}

float Slider::Clamp(float v) const {
    // NaN and infinities become the minimum, since comparisons with NaN are false and would let it
    // through.
    if (!std::isfinite(v)) v = minimum;
    // The minimum wins when the range is upside down.
    if (v > maximum) v = maximum;
    if (v < minimum) v = minimum;
    if (whole) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maximum == minimum) return 0;
    return std::clamp((value() - minimum) / (maximum - minimum), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) { Settle(value(), v, notify); }

// Stores `wanted` clamped and reports it when it differs from `before`.
void Slider::Settle(float before, float wanted, bool notify) {
    raw = Clamp(wanted);
    UpdateVisuals();
    if (notify && raw != before) {
        const float now = raw;
        engine().Guard(&gameObject(), "onValueChanged", [&] { onValueChanged.Invoke(engine(), now); });
    }
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetNormalizedValue(float t) { SetValue(minimum + (maximum - minimum) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetMinValue(float v) {
    // Read before the range changes, because value() clamps with the current limits. With 0.2 in 0
    // to 1, a new minimum of 0.5 gives before 0.2 and raw 0.5, so the change is reported.
    const float before = value();
    minimum = v;
    Settle(before, before, true);
}

void Slider::SetMaxValue(float v) {
    const float before = value();
    maximum = v;
    Settle(before, before, true);
}

void Slider::SetWholeNumbers(bool on) {
    const float before = value();
    whole = on;
    Settle(before, before, true);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo = fill->anchorMin, hi = fill->anchorMax;
        if (reversed()) {
            // At t = 0.25 a reversed fill spans 0.75 to 1 and its handle sits at 0.75. The anchors
            // of the other axis are kept.
            lo[axis] = 1 - t;
            hi[axis] = 1;
        } else {
            lo[axis] = 0;
            hi[axis] = t;
        }
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.Get()) {
        const float at = reversed() ? 1 - t : t;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

void Slider::OnEnable() { UpdateVisuals(); }

}  // namespace rt
