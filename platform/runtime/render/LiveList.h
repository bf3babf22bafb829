// The live components of one kind (enabled, on an active object), kept for the
// renderer's walk over the scene each frame instead of a search of every object.
// Components join in OnEnable and leave in OnDisable and in their destructor.
#pragma once

#include <vector>

namespace rt {

// T has an `int liveSlot` (initially -1) that LiveList may touch.
template <typename T> class LiveList {
public:
    void Add(T& c) {
        if (c.liveSlot >= 0) return;
        c.liveSlot = int(items.size());
        items.push_back(&c);
        ++changes;
    }
    // Order is not kept: the last entry takes the removed one's place.
    void Remove(T& c) {
        if (c.liveSlot < 0) return;
        T* last = items.back();
        items[size_t(c.liveSlot)] = last;
        last->liveSlot = c.liveSlot;
        items.pop_back();
        c.liveSlot = -1;
        ++changes;
    }
    const std::vector<T*>& all() const { return items; }
    // Counts every join and leave: an unchanged count is an unchanged list.
    unsigned long long version() const { return changes; }

private:
    std::vector<T*> items;
    unsigned long long changes = 0;
};

}  // namespace rt
