#include "platform/vehicle/SoundLifetime.h"

#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(SoundLifetime) {}

void SoundLifetime::Update() {
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) {
        Destroy(&gameObject());
        return;
    }
    // The first frame lets a source started in the same frame get under way.
    if (!started) {
        started = true;
        return;
    }
    elapsed += engine().time().delta();
    const bool done = engine().GetSystem<AudioSystem>() ? !source->isPlaying()
                                         : elapsed >= source->clip.length(engine()) / std::max(0.01f, source->pitch);
    if (done) Destroy(&gameObject());
}

}  // namespace rt
