#include "platform/runtime/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace rt::bulletheap {

void Install();

namespace {

// Classes of 32 bytes to 1 MiB by powers of two; larger blocks go to the system
// and back. Each block carries its class ahead of the memory handed out, in room
// that keeps the malloc alignment Bullet aligns from.
constexpr int kSmallestShift = 5;
constexpr int kClasses = 16;
constexpr std::size_t kHeader = 16;
constexpr std::uint32_t kLarge = 0xFFFFFFFFu;

struct FreeBlock {
    FreeBlock* next;
};

std::mutex lock;  // Bullet allocates from the job workers too
FreeBlock* freeLists[kClasses] = {};
// Null: malloc and free. Zero before any initialiser runs, so a test's allocator
// set from its own initialiser is never overwritten.
SystemAlloc systemAlloc = nullptr;
SystemFree systemFree = nullptr;

void* TakeFromSystem(std::size_t n) { return systemAlloc ? systemAlloc(n) : std::malloc(n); }
void GiveToSystem(void* p) {
    if (systemFree) systemFree(p);
    else std::free(p);
}

int ClassOf(std::size_t n) {
    int c = 0;
    while (c < kClasses && (std::size_t(1) << (c + kSmallestShift)) < n) ++c;
    return c;
}

void* Allocate(std::size_t n) {
    const int c = ClassOf(n);
    if (c == kClasses) {
        auto* block = static_cast<unsigned char*>(TakeFromSystem(kHeader + n));
        if (!block) return nullptr;
        *reinterpret_cast<std::uint32_t*>(block) = kLarge;
        return block + kHeader;
    }
    {
        std::lock_guard held(lock);
        if (FreeBlock* f = freeLists[c]) {
            freeLists[c] = f->next;
            return f;
        }
    }
    auto* block = static_cast<unsigned char*>(TakeFromSystem(kHeader + (std::size_t(1) << (c + kSmallestShift))));
    if (!block) return nullptr;
    *reinterpret_cast<std::uint32_t*>(block) = std::uint32_t(c);
    return block + kHeader;
}

void Free(void* p) {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    const std::uint32_t c = *reinterpret_cast<const std::uint32_t*>(block);
    if (c == kLarge) {
        GiveToSystem(block);
        return;
    }
    std::lock_guard held(lock);
    auto* f = static_cast<FreeBlock*>(p);
    f->next = freeLists[c];
    freeLists[c] = f;
}

std::once_flag installed;

// Before anything of Bullet's is made, so that every block it frees is one of ours.
[[maybe_unused]] const bool installedAtStart = (Install(), true);

}  // namespace

void Install() {
    std::call_once(installed, [] { btAlignedAllocSetCustom(Allocate, Free); });
}

void SetSystemAllocator(SystemAlloc alloc, SystemFree free) {
    systemAlloc = alloc;
    systemFree = free;
}

}  // namespace rt::bulletheap
