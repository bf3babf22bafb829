// A text label in the system's DejaVu Sans, or in the display face (Bebas Neue) for
// titles and numbers: size in canvas units, colour, alignment inside its rect, and
// wrapping at the rect's width.
#pragma once

#include <string>

#include "platform/runtime/ui/Graphic.h"

namespace rt {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
RT_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
        "LowerCenter", "LowerRight");

class Text : public Graphic {
    RT_TYPE(Text, Graphic)
public:
    std::string text;
    float fontSize = 32;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;     // break lines at the rect's width
    bool bold = false;
    bool display = false;  // the display face: titles, names, prices and counts

    Text() { raycastTarget = false; }  // labels let hits through to their control
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace rt
