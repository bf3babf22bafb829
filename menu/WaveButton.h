// The wave list's template: `content` is copied once per wave into the rows of
// `lines`, `wavesPerLine` waves to a row (a row for each arena of the wave table),
// more when the table has more waves than the rows hold.
#pragma once

#include <vector>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

struct WaveButton {
    RT_RECORD(WaveButton)
    rt::Ref<rt::GameObject> content;  // the object copied for each wave
    rt::Ref<rt::Button> selectButton; // play control; shown for playable waves
    rt::Ref<rt::GameObject> locked;   // lock marker; shown for locked waves
    // Star markers: the menu never changes them, every copy keeps their state.
    rt::Ref<rt::GameObject> star1;
    rt::Ref<rt::GameObject> star2;
    rt::Ref<rt::GameObject> star3;
    rt::Ref<rt::Text> name;                  // "Wave " and the 1-based number
    std::vector<rt::Ref<rt::GameObject>> lines;  // the list's rows, in order
    int wavesPerLine = 10;
};
