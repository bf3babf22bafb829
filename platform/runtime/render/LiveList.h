// The live components of one kind (enabled, on an active object), kept for the
// renderer's walk over the scene each frame instead of a search of every object.
// Components join in OnEnable and leave in OnDisable and in their destructor.
#pragma once

#include <vector>

namespace rt {

// Lists of pointers whose entries know their own place: `slot` is the member
// holding each entry's position, -1 when out. Both return whether the list changed.

// Puts `item` at the end of `list` unless it is in already.
template <typename T> bool SlotAdd(std::vector<T*>& list, T& item, int T::*slot) {
    if (item.*slot >= 0) return false;
    item.*slot = int(list.size());
    list.push_back(&item);
    return true;
}

// Takes `item` out of `list` by moving the last entry into its place: order is
// not kept.
template <typename T> bool SwapRemove(std::vector<T*>& list, T& item, int T::*slot) {
    if (item.*slot < 0) return false;
    T* last = list.back();
    list[size_t(item.*slot)] = last;
    last->*slot = item.*slot;
    list.pop_back();
    item.*slot = -1;
    return true;
}

// T has an `int liveSlot` (initially -1) that LiveList may touch.
template <typename T> class LiveList {
public:
    void Add(T& c) {
        if (SlotAdd(items, c, &T::liveSlot)) ++changes;
    }
    void Remove(T& c) {
        if (SwapRemove(items, c, &T::liveSlot)) ++changes;
    }
    const std::vector<T*>& all() const { return items; }
    // Counts every join and leave: an unchanged count is an unchanged list.
    unsigned long long version() const { return changes; }

private:
    std::vector<T*> items;
    unsigned long long changes = 0;
};

}  // namespace rt
