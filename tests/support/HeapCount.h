// Counts the heap allocations of the program while counting is on, on every thread
// or on the one that started counting: every global operator new (all its forms),
// and apart from them the blocks Bullet's heap takes from the system (a block its
// pools did not have; HeapCountBullet.cpp hooks them, for executables that link the
// physics). Where they came from is kept as the distinct call stacks seen, each
// with its count, so that a failure names the places to fix.
//
// HeapCount.cpp replaces the global operator new and delete (forwarding to malloc
// and free, which AddressSanitizer still watches), so it belongs only in an
// executable that counts: list it (and HeapCountBullet.cpp) among that executable's
// sources (${DEADAXLE_HEAP_COUNT}), never in a library that other executables link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace heapcount {

enum class Threads { All, This };

// Forgets what was counted and starts counting, on every thread or on this one.
void Start(Threads which = Threads::All);
void Stop();
// Allocations through operator new between Start and Stop (or now, while counting).
int64_t Count();
// Blocks Bullet's heap took from the system over the same time.
int64_t BulletCount();
// The most frequent distinct call stacks since Start, each with its count and
// its frames symbolised (innermost first, the allocator's own frames left out).
std::string Report(int maxStacks = 8, int maxFrames = 12);

// Counting on for a scope.
struct Scope {
    explicit Scope(Threads which = Threads::All) { Start(which); }
    ~Scope() { Stop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

namespace detail {
// What Bullet's heap takes from the system and gives back, counted (HeapCountBullet.cpp).
void* BulletAllocate(std::size_t n);
void BulletFree(void* p);
}  // namespace detail

}  // namespace heapcount
