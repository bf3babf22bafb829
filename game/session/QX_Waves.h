// The wave table, a data asset: wave index 0 is the first wave (the player sees
// index + 1).
#pragma once

#include <string>
#include <vector>

#include "game/session/QX_WaveUnit.h"
#include "platform/runtime/core/DataAsset.h"

class QX_Waves : public rt::DataAsset {
    RT_TYPE(QX_Waves, rt::DataAsset)
public:
    struct Wave {
        RT_RECORD(Wave)
        std::vector<QX_WaveUnit> waveUnit;
        std::string scene;      // design-time link to the scene; not read
        std::string sceneName;  // the scene loaded to play the wave
        int waveCompletedPoints = 0;
        std::string soundtrack;  // audio clip name
    };

    static QX_Waves* Instance();

    std::vector<Wave> wave;

private:
    static rt::Ref<QX_Waves> instance;  // empty again once the asset is unloaded
};
