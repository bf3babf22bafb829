// The vehicles the player can select, a data asset. The array index is the
// vehicle index stored under "SelectedPlayerVehicleIndex".
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/DataAsset.h"
#include "platform/runtime/core/Handle.h"

class QX_PlayerManager;

class QX_PlayerVehicles : public rt::DataAsset {
    RT_TYPE(QX_PlayerVehicles, rt::DataAsset)
public:
    struct SelectablePlayerVehicles {
        RT_RECORD(SelectablePlayerVehicles)
        rt::Ref<QX_PlayerManager> vehicle;  // on a vehicle template
        int price = 0;                      // 0 or less: owned from the start
        bool unlocked = false;              // owned from the start whatever the price
        std::string displayName;            // the garage's title for it
        std::string description;            // one line on how it drives and fights
    };

    static QX_PlayerVehicles* Instance();

    std::vector<SelectablePlayerVehicles> playerVehicles;

private:
    static rt::Ref<QX_PlayerVehicles> instance;  // empty again once the asset is unloaded
};
