// Closes up a strip of slots around the ones that show nothing: each frame the slots
// whose `shownWhen` child is active take the strip's places in order, and the others
// the places left at its end. The places are where the slots stood when the stack
// first ran, in both orientations (RectTransform and PortraitRect). Used for the
// garage's promotion slots, which hide their picture, not themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

namespace rt {

class SlotStack : public Behaviour {
    RT_TYPE(SlotStack, Behaviour)
public:
    std::vector<Ref<GameObject>> slots;  // in the strip's order
    std::string shownWhen = "Icon";      // the child whose activity marks a slot as showing

protected:
    void LateUpdate() override;

private:
    struct Place {
        Vec2 landscape{0, 0};
        Vec2 portrait{0, 0};
    };
    std::vector<Place> places;  // recorded on the first run
};

}  // namespace rt
