// The game's global settings, a data asset loaded once by resource name.
#pragma once

#include <string>

#include "game/session/QX_QualityOptions.h"
#include "platform/runtime/core/DataAsset.h"
#include "platform/runtime/core/GameObject.h"

class QX_Settings : public rt::DataAsset {
    RT_TYPE(QX_Settings, rt::DataAsset)
public:
    // The asset, loaded on first use; null while the resource is missing (the
    // next call tries again).
    static QX_Settings* Instance();

    float timeScale = 1;
    rt::Ref<rt::GameObject> explosion;     // copied onto the destroyed player vehicle
    rt::Ref<rt::GameObject> pointsCanvas;  // the floating points label (QX_UIPoints)
    rt::Ref<rt::GameObject> hpCanvas;      // a zombie's health bar (a slider in its children)
    std::string playerTag = "Player";
    std::string enemyLayer = "Enemy";
    std::string wheelColliderLayer = "WheelCollider";
    std::string weaponLayer = "Weapon";
    QX_QualityOptions mobileQualityOptions;
    QX_QualityOptions qualityOptions;

private:
    static rt::Ref<QX_Settings> instance;  // empty again once the asset is unloaded
};
