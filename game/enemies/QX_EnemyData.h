// One line of the wave's tally: how many zombies of a name are still alive.
#pragma once

#include <string>

#include "platform/runtime/core/Reflection.h"

struct QX_EnemyData {
    RT_RECORD(QX_EnemyData)
    std::string enemyName;
    int enemyAmount = 0;  // counts down on each kill; no lower bound
};
