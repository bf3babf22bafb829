// The wave-over panel's "double the coins" reward: pays the points the player
// scored in the wave once more when told to (bound to a rewarded advertisement's
// reward in the scene), and shows what that is worth.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
}

class QX_UIDoubleCoins : public rt::Behaviour {
    RT_TYPE(QX_UIDoubleCoins, rt::Behaviour)
public:
    rt::Ref<rt::Text> label;  // shows what the reward is worth; may be unset

    // Adds the wave's points to the coin balance once more.
    void PayPointsAgain();
    // The points of the wave: the player vehicle's score, which the payout of the
    // wave has already paid once.
    int WavePoints() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void ShowOffer();
};
