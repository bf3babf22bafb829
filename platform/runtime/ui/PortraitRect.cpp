/*
 * Registers the portrait placement's five fields, under the same names that RectTransform uses for
 * its own.
 */
#include "platform/runtime/ui/PortraitRect.h"

namespace rt {

RT_REFLECT(PortraitRect) {
    t.Field("anchorMin", &PortraitRect::anchorMin);
    t.Field("anchorMax", &PortraitRect::anchorMax);
    t.Field("pivot", &PortraitRect::pivot);
    t.Field("anchoredPosition", &PortraitRect::anchoredPosition);
    t.Field("sizeDelta", &PortraitRect::sizeDelta);
}

}  // namespace rt
