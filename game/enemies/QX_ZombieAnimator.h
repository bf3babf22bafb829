// Turns a zombie's behaviour messages into animation states on its model's
// animators.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"

namespace rt {
class Animator;
}

class QX_ZombieAnimator : public rt::Behaviour {
    RT_TYPE(QX_ZombieAnimator, rt::Behaviour)
public:
    std::vector<rt::Ref<rt::Animator>> animator;  // empty: every animator of the model
    std::string moving = "Walking";
    std::string attacking = "Attacking";
    std::string dying = "Dying";
    std::string hit = "Hit";
    std::string standingUp = "Standing Up";

    void WalkingAnim() { PlayAll(moving); }
    void AttackAnim() { PlayAll(attacking); }
    void DyingAnim() { PlayAll(dying); }
    void OnHitAnim() { PlayAll(hit); }
    void OnStandingUpAnim() { PlayAll(standingUp); }

protected:
    void Start() override;

private:
    void PlayAll(const std::string& state);
};
