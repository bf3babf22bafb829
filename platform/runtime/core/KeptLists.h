// Lists that a frame fills anew each time but keeps with their room, so that a
// steady frame allocates nothing once every list has grown to what it needs.
#pragma once

#include <algorithm>
#include <cstddef>

namespace rt {

// Room for `n` in a kept list, growing by doubling: filling it anew (assign, a copy)
// would otherwise allocate exactly what each new largest frame needs, again and again.
template <typename List> void MakeRoom(List& list, std::size_t n) {
    if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
}

}  // namespace rt
