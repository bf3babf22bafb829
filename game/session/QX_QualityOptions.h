// The graphics quality levels that the options screen offers (low, medium, high),
// each a display name and the runtime's quality level index. The options screen
// knows it as QX_Options::QualityOptions.
#pragma once

#include <string>

#include "platform/runtime/core/Reflection.h"

struct QX_QualityOptions {
    RT_RECORD(QX_QualityOptions)
    std::string lowName = "Low Name";
    int lowIndex = 0;
    std::string medName = "Medium Name";
    int medIndex = 1;
    std::string highName = "High Name";
    int highIndex = 2;
};
