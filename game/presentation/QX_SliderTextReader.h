// A text that shows the value of the slider it sits in, rounded up.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Slider;
class Text;
}  // namespace rt

class QX_SliderTextReader : public rt::Behaviour {
    RT_TYPE(QX_SliderTextReader, rt::Behaviour)
protected:
    void Start() override;
    void Update() override;

private:
    rt::Ref<rt::Slider> slider;
    rt::Ref<rt::Text> text;
};
