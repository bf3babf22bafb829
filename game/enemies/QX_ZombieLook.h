// Gives every zombie copy clothes and skin of its own: each slot (skin, shirt,
// trousers, hair) picks one of its colours and a slight shade for the parts it
// names. The draw uses a generator of the look's own, seeded from where and in
// which order the copy was spawned, so a seeded run looks the same every time
// and the game's random sequence (the wave's spawns and blows) is not touched.
// When the dying clip's body hits the ground it spills the zombie's blood pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

struct QX_ZombieLookSlot {
    RT_RECORD(QX_ZombieLookSlot)
    std::vector<std::string> parts;  // paths below the look's object; their mesh renderers take the colour
    std::vector<rt::Color> colors;   // one is drawn per copy
};

class QX_ZombieLook : public rt::Behaviour {
    RT_TYPE(QX_ZombieLook, rt::Behaviour)
public:
    std::vector<QX_ZombieLookSlot> slots;
    float shade = 0.08f;         // a drawn colour is lightened or darkened by up to this share
    float sizeVariation = 0.04f; // the figure's scale varies by up to this share (looks only)
    rt::Ref<rt::GameObject> bloodPool;  // inactive; shown and left behind by SpillBlood

    // Shows the blood pool where the zombie lies and leaves it in the scene when
    // the body is removed. Sent by the dying clip; a second call does nothing.
    void SpillBlood();
    // The seed of this copy's look (fixed at its start).
    uint64_t lookSeed() const { return seed; }

protected:
    void Start() override;

private:
    uint64_t seed = 0;
};
