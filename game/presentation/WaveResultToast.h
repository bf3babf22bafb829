// Tells the player how a wave ended, through the info toast, until the result
// panel of the gameplay interface takes over this job.
#pragma once

#include "platform/runtime/core/Component.h"

class WaveResultToast : public rt::Behaviour {
    RT_TYPE(WaveResultToast, rt::Behaviour)
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Finished(bool success, int playerScore, int waveScore);
};
