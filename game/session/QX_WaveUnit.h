// One group of zombies of a wave: which template, under which name, how many.
#pragma once

#include <string>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Reflection.h"

struct QX_WaveUnit {
    RT_RECORD(QX_WaveUnit)
    rt::Ref<rt::GameObject> enemy;  // the zombie template; carries a QX_Enemy
    std::string name = "Enemy";     // expected to equal the template's enemyName
    int amount = 0;
    int points = 10;  // kills pay the zombie's own points
};
