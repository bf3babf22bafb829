// Where the rewarded countdown of the remote settings manager is shown in a scene:
// the manager lives across scene loads and the scenes come and go, so each label
// hands its text to the manager as RewardCountDown while it is shown. Its caption
// (an object beside the count, optional) shows only once there is a count to read.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
}

class RewardCountDownLabel : public rt::Behaviour {
    RT_TYPE(RewardCountDownLabel, rt::Behaviour)
public:
    rt::Ref<rt::Text> count;          // the text the countdown writes into
    rt::Ref<rt::GameObject> caption;  // optional

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};
