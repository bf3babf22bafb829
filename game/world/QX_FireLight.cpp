/*
 * Start draws the noise offset and fetches the light, Update works out brightness and place afresh
 * from the clock each frame, and Extinguish lowers the flag that Update checks first.
 */
#include "game/world/QX_FireLight.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/render/Light.h"

RT_REFLECT(QX_FireLight) {
    t.Field("m_Rnd", &QX_FireLight::m_Rnd);
    t.Field("m_Burning", &QX_FireLight::m_Burning);
    t.Method("Extinguish", &QX_FireLight::Extinguish);
}

void QX_FireLight::Start() {
    m_Rnd = engine().random().Value() * 100;
    m_Light = GetComponent<rt::Light>();
}

void QX_FireLight::Update() {
    if (!m_Burning) return;
    using rt::math::PerlinNoise;
    const float t = float(engine().time().now());
    // Noise of 0 to 1 gives an intensity of 0 to 2; a sample of 0.5 gives 1.
    m_Light->intensity = 2 * PerlinNoise(m_Rnd + t, m_Rnd + 1 + t);
    // Wanders within half a unit of a point one unit above the parent's origin,
    // twice as fast as the brightness changes.
    const float x = PerlinNoise(m_Rnd + 0 + 2 * t, m_Rnd + 1 + 2 * t) - 0.5f;
    // Each axis samples two units further along, so the three don't move in step.
    const float y = PerlinNoise(m_Rnd + 2 + 2 * t, m_Rnd + 3 + 2 * t) - 0.5f;
    const float z = PerlinNoise(m_Rnd + 4 + 2 * t, m_Rnd + 5 + 2 * t) - 0.5f;
    transform().SetLocalPosition({x, 1 + y, z});
}

void QX_FireLight::Extinguish() {
    m_Burning = false;
    m_Light->SetEnabled(false);
}
