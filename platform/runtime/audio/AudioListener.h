// The ear of the scene (usually on the main camera) and the audio-wide volume and
// pause. Sources are placed relative to the most recently enabled listener; with
// none, relative to the world origin looking along +Z.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {

class AudioListener : public Behaviour {
    RT_TYPE(AudioListener, Behaviour)
public:
    // Each engine's sound has its own: code passes its engine (a component its engine()).
    // Master volume 0..1 over every sound.
    static float volume(Engine& engine);
    static void SetVolume(Engine& engine, float v);
    // Paused: every sound holds its place and new ones start held; resuming continues them.
    static bool pause(Engine& engine);
    static void SetPause(Engine& engine, bool paused);
    // The listener that places the ear, or null.
    static AudioListener* active(Engine& engine);
    // Back to volume 1, not paused (a new engine's audio starts so).
    static void ResetGlobals(Engine& engine);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rt
