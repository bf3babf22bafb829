// Counts what Bullet's heap takes from the system (see HeapCount.h): for the
// counting executables that link the physics.
#include "platform/runtime/physics/BulletHeap.h"
#include "tests/support/HeapCount.h"

namespace {
[[maybe_unused]] const bool bulletCounted = [] {
    rt::bulletheap::SetSystemAllocator(heapcount::detail::BulletAllocate, heapcount::detail::BulletFree);
    return true;
}();
}  // namespace
