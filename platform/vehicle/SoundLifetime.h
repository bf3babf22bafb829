// Removes its object once the object's AudioSource has played its clip: the end
// of a positional one-shot made by VehicleController::CreateSoundSource. Without
// an audio backend the clip's length stands in for the playing.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {

class SoundLifetime : public Behaviour {
    RT_TYPE(SoundLifetime, Behaviour)
protected:
    void Update() override;

private:
    float elapsed = 0;  // game seconds since the first frame
    bool started = false;
};

}  // namespace rt
