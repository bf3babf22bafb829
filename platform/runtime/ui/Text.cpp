/*
 * Registers the label's fields and its SetText method for reflection; drawing is left to the
 * interface renderer.
 */
#include "platform/runtime/ui/Text.h"

namespace rt {

RT_REFLECT(Text) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("bold", &Text::bold);
    t.Field("display", &Text::display);
    t.Method("SetText", &Text::SetText);
}

}  // namespace rt
