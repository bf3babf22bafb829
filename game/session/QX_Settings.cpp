/*
 * Describes the global settings to the reflection system and hands out the one shared asset.
 * Instance loads it by name when the cached reference is empty, so callers need no setup step
 * before the first access.
 */
#include "game/session/QX_Settings.h"

#include "platform/runtime/services/Resources.h"

rt::Ref<QX_Settings> QX_Settings::instance;

// The quality options are described here, beside the settings that hold two sets of them, one
// under mobileQualityOptions and one under qualityOptions.
RT_REFLECT(QX_QualityOptions) {
    t.Field("lowName", &QX_QualityOptions::lowName);
    t.Field("lowIndex", &QX_QualityOptions::lowIndex);
    t.Field("medName", &QX_QualityOptions::medName);
    t.Field("medIndex", &QX_QualityOptions::medIndex);
    t.Field("highName", &QX_QualityOptions::highName);
    t.Field("highIndex", &QX_QualityOptions::highIndex);
}

RT_REFLECT(QX_Settings) {
    t.Field("timeScale", &QX_Settings::timeScale);
    t.Field("explosion", &QX_Settings::explosion);
    t.Field("pointsCanvas", &QX_Settings::pointsCanvas);
    t.Field("hpCanvas", &QX_Settings::hpCanvas);
    t.Field("playerTag", &QX_Settings::playerTag);
    t.Field("enemyLayer", &QX_Settings::enemyLayer);
    t.Field("wheelColliderLayer", &QX_Settings::wheelColliderLayer);
    t.Field("weaponLayer", &QX_Settings::weaponLayer);
    t.Field("mobileQualityOptions", &QX_Settings::mobileQualityOptions);
    t.Field("qualityOptions", &QX_Settings::qualityOptions);
}

QX_Settings* QX_Settings::Instance() {
    if (!instance) instance = rt::Resources::Load<QX_Settings>("QX_Settings");
    return instance.Get();
}
