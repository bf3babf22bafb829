#include "menu/QX_SoundtrackManager.h"

#include "game/session/QX_API.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

rt::Ref<QX_SoundtrackManager> QX_SoundtrackManager::instance;
bool QX_SoundtrackManager::init = false;

RT_REFLECT(QX_SoundtrackManager) {
    t.Field("audioSource", &QX_SoundtrackManager::audioSource);
    t.Field("defaultClip", &QX_SoundtrackManager::defaultClip);
}

void QX_SoundtrackManager::Start() {
    if (instance) {
        Destroy(&gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(&gameObject());
    audioSource = GetComponent<rt::AudioSource>();
    if (!init) Check();
    // Never removed: the player lives as long as the scene manager. The handle
    // keeps a player destroyed with its engine from being called.
    rt::Ref<QX_SoundtrackManager> self(this);
    engine().scenes().activeSceneChanged.Subscribe([self](const std::string&, rt::Scene&) {
        if (self) self->Check();
    });
    init = true;
}

void QX_SoundtrackManager::OnDestroy() {
    // A duplicate that Start removed is not the instance, so its end leaves the flag alone.
    if (instance.Get() == this) init = false;
}

void QX_SoundtrackManager::Check() {
    const bool menu = engine().scenes().GetActiveScene().buildIndex() <= 0;
    // The garage has only its music and clicks, a wave's music sits under engines
    // and hits: each has its group in the mix (assets/mix.json).
    if (audioSource) audioSource->group = menu ? "menu music" : "music";
    if (menu) {
        PlaySoundtrack(defaultClip);
        return;
    }
    const auto& waves = QX_Waves::Instance()->wave;
    PlaySoundtrack(rt::AudioClip(waves.at(size_t(QX_API::GetLatestWave())).soundtrack));
}

void QX_SoundtrackManager::PlaySoundtrack(const rt::AudioClip& clip) {
    // An empty clip leaves the current music playing.
    if (clip.empty()) return;
    if (!audioSource) {
        rt::log::Error("Audio Source of the {} is missing!", gameObject().name);
        return;
    }
    if (audioSource->clip == clip) return;
    audioSource->clip = clip;
    audioSource->Play();
}
