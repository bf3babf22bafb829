/*
 * Describes the wave table, its waves and their zombie groups to the reflection system, and loads
 * the shared asset on demand.
 */
#include "game/session/QX_Waves.h"

#include "platform/runtime/services/Resources.h"

rt::Ref<QX_Waves> QX_Waves::instance;

RT_REFLECT(QX_WaveUnit) {
    t.Field("enemy", &QX_WaveUnit::enemy);
    t.Field("name", &QX_WaveUnit::name);
    t.Field("amount", &QX_WaveUnit::amount);
    t.Field("points", &QX_WaveUnit::points);
}

RT_REFLECT(QX_Waves::Wave) {
    t.Field("waveUnit", &QX_Waves::Wave::waveUnit);
    t.Field("scene", &QX_Waves::Wave::scene);
    t.Field("sceneName", &QX_Waves::Wave::sceneName);
    t.Field("waveCompletedPoints", &QX_Waves::Wave::waveCompletedPoints);
    t.Field("soundtrack", &QX_Waves::Wave::soundtrack);
}

RT_REFLECT(QX_Waves) { t.Field("wave", &QX_Waves::wave); }

QX_Waves* QX_Waves::Instance() {
    // An empty reference, at first use or after an unload, triggers a load; otherwise the cached
    // table is returned.
    if (!instance) instance = rt::Resources::Load<QX_Waves>("QX_Waves");
    return instance.Get();
}
