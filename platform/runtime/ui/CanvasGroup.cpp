/*
 * Registers the group's four settings for reflection, so they can be read and written by name.
 */
#include "platform/runtime/ui/CanvasGroup.h"

namespace rt {

RT_REFLECT(CanvasGroup) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace rt
