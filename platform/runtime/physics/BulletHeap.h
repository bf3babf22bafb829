// Bullet's heap. Bullet takes its memory (arrays, pools, collision algorithms) through
// one allocator for the whole process; ours keeps each freed block on a list of its
// size class, so that a block let go (a pair of shapes that parted, an array that
// grew) serves the next request of its class instead of going back to the system.
// A steady frame, where pairs come and go and arrays have grown to their need, takes
// nothing new from the system.
//
// It is installed once, before the first world is made (PhysicsWorld does it), and
// stays for the process: Bullet's allocator is the process's, like curl's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::bulletheap {

// Hands Bullet's allocator to the pools; later calls do nothing.
void Install();

// Where the pools take new blocks from and give large ones back: malloc and free
// unless a test counts them. Set before Install().
using SystemAlloc = void* (*)(std::size_t);
using SystemFree = void (*)(void*);
void SetSystemAllocator(SystemAlloc alloc, SystemFree free);

}  // namespace rt::bulletheap
