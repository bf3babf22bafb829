/*
 * Registers the colour and the hit flag under their member names.
 */
#include "platform/runtime/ui/Graphic.h"

namespace rt {

RT_REFLECT(Graphic) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace rt
