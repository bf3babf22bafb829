// A bar between a minimum and a maximum. The value is always clamped to the range
// (and rounded when whole numbers are asked for); the fill rect's anchors follow it.
// Dragging with the pointer or stepping with keys moves it when interactable;
// every change of the value runs onValueChanged with the new value.
#pragma once

#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/Selectable.h"

namespace rt {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
RT_ENUM(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

class Slider : public Selectable {
    RT_TYPE(Slider, Selectable)
public:
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    SliderDirection direction = SliderDirection::LeftToRight;
    HookEvent onValueChanged;

    float minValue() const { return minimum; }
    float maxValue() const { return maximum; }
    bool wholeNumbers() const { return whole; }
    float value() const { return Clamp(raw); }
    float normalizedValue() const;
    // Each setter keeps the value in range, and reports a change of it.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);
    void SetValue(float v);
    void SetNormalizedValue(float t);
    void SetValueWithoutNotify(float v);

    bool horizontal() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft; }
    bool reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
    // Places the fill and the handle for the current value.
    void UpdateVisuals();

protected:
    void OnEnable() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void Settle(float before, float wanted, bool notify);

    float minimum = 0;
    float maximum = 1;
    bool whole = false;
    float raw = 0;  // as set; value() is it clamped
};

}  // namespace rt
