// Data assets: reflected records loaded by resource name from
// assets/resources/<name>.json ({"class": "QX_Settings", field: value, ...}).
#pragma once

#include "platform/runtime/core/Reflection.h"

namespace rt {

class DataAsset : public Reflected {
    RT_TYPE(DataAsset, Reflected)
public:
    const std::string& name() const { return assetName; }

private:
    friend class Resources;
    std::string assetName;
};

}  // namespace rt
