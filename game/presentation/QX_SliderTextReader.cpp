/*
 * Looks up both components once in Start, then rewrites the text every frame, so 2.1 shows as 3;
 * without either one it does nothing.
 */
#include "game/presentation/QX_SliderTextReader.h"

#include <cmath>

#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(QX_SliderTextReader) {}

void QX_SliderTextReader::Start() {
    slider = GetComponentInParent<rt::Slider>();
    text = GetComponent<rt::Text>();
}

void QX_SliderTextReader::Update() {
    if (!slider || !text) return;
    // Through int, so that ceil(-0.5) shows "0" rather than "-0".
    text->text = std::to_string(int(std::ceil(slider->value())));
}
