// A floating label that shows a number where points were scored or damage dealt,
// then removes itself.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
}

class QX_UIPoints : public rt::Behaviour {
    RT_TYPE(QX_UIPoints, rt::Behaviour)
public:
    float lifeTime = 1;

    void Display(int points);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    rt::Ref<rt::Text> text;
};
