// What the remote settings manager and the promotion slots share, so that neither
// source needs the other's header: the record of a fixed promotion, and the two
// calls the manager makes of the slots (their type's registration, and showing the
// restored picks on the slots that have decided).
#pragma once

#include <string>

namespace rt {
class Engine;
}

// The fixed promotion of one slot, as the region's settings give it.
struct FixedPromo {
    bool active = false;
    std::string image;
    std::string url;
};

// Registers the slot component (PromoAdsController) with the reflection table.
void RegisterPromoTypes();
// Every slot of the engine that has decided and is not downloading nor waiting to
// try again fetches its promotion anew.
void RefreshDecidedPromoSlots(rt::Engine& engine);
