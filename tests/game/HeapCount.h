// Counts the heap allocations of the whole program while counting is on, on any
// thread: every global operator new (all its forms), and apart from them the
// allocations Bullet makes inside itself through its aligned allocator (its
// arrays, pools and collision algorithms). Where they came from is kept as the
// distinct call stacks seen, each with its count, so that a failure names the
// places to fix.
//
// HeapCount.cpp replaces the global operator new and delete (forwarding to malloc
// and free, which AddressSanitizer still watches), so it belongs only in an
// executable of its own: list it among that executable's sources, never in a
// library that other executables link.
#pragma once

#include <cstdint>
#include <string>

namespace heapcount {

// Forgets what was counted and starts counting.
void Start();
void Stop();
// Allocations through operator new between Start and Stop (or now, while counting).
int64_t Count();
// Bullet's own allocations over the same time.
int64_t BulletCount();
// The most frequent distinct call stacks since Start, each with its count and
// its frames symbolised (innermost first, the allocator's own frames left out).
std::string Report(int maxStacks = 8, int maxFrames = 12);

// Counting on for a scope.
struct Scope {
    Scope() { Start(); }
    ~Scope() { Stop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace heapcount
