#include "tests/support/HeapCount.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Present when the program runs under a sanitizer: names a frame with its file and line.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, size_t size) __attribute__((weak));

namespace {

constexpr int kDepth = 48;
constexpr int kOwnFrames = 4;  // Note(), Allocate() and the allocation functions, when not inlined
constexpr int kSlots = 512;

struct Stack {
    uint64_t hash = 0;
    int64_t count = 0;
    int depth = 0;
    bool bullet = false;  // an allocation inside Bullet
    void* frames[kDepth];
};

// Static storage only: nothing here may allocate while it counts.
std::atomic<bool> counting{false};
std::atomic<bool> allThreads{true};
thread_local bool countsHere = false;  // the thread that started counting on itself
std::atomic<int64_t> total{0};
std::atomic<int64_t> bulletTotal{0};
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;
Stack table[kSlots];
int64_t untracked = 0;  // allocations whose stack found no free slot
thread_local bool noting = false;

uint64_t HashOf(void* const* frames, int n) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(frames[i]))) * 1099511628211ull;
    return h | 1;  // 0 marks a free slot
}

}  // namespace

// The allocation path has names of its own (the executable exports its symbols),
// so that a report can leave these frames out wherever it was built.
namespace heapcount::detail {

[[gnu::noinline]] void Note(std::atomic<int64_t>& counter) {
    if (!counting.load(std::memory_order_relaxed) || noting) return;
    if (!allThreads.load(std::memory_order_relaxed) && !countsHere) return;
    noting = true;
    counter.fetch_add(1, std::memory_order_relaxed);
    void* frames[kDepth];
    const int n = backtrace(frames, kDepth);
    const bool bullet = &counter == &bulletTotal;
    const uint64_t h = HashOf(frames, n) ^ (bullet ? 2 : 0);
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    bool kept = false;
    for (int probe = 0; probe < kSlots; ++probe) {
        Stack& s = table[(h + uint64_t(probe)) % kSlots];
        if (s.hash == h) {
            ++s.count;
            kept = true;
            break;
        }
        if (s.hash == 0) {
            s.hash = h;
            s.count = 1;
            s.depth = n;
            s.bullet = bullet;
            std::copy(frames, frames + n, s.frames);
            kept = true;
            break;
        }
    }
    if (!kept) ++untracked;
    tableLock.clear(std::memory_order_release);
    noting = false;
}

[[gnu::noinline]] void* Allocate(std::size_t n) {
    Note(total);
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* AllocateAligned(std::size_t n, std::align_val_t alignment) {
    Note(total);
    void* p = nullptr;
    const std::size_t a = std::max(std::size_t(alignment), sizeof(void*));
    return posix_memalign(&p, a, n ? n : 1) == 0 ? p : nullptr;
}
void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

// The blocks Bullet's heap takes from the system come through here.
[[gnu::noinline]] void* BulletAllocate(std::size_t n) {
    Note(bulletTotal);
    return std::malloc(n ? n : 1);
}
void BulletFree(void* p) { std::free(p); }

}  // namespace heapcount::detail

namespace {

using heapcount::detail::Allocate;
using heapcount::detail::AllocateAligned;
using heapcount::detail::OrThrow;

std::string Describe(void* pc) {
    char buffer[1024];
    void* call = static_cast<char*>(pc) - 1;  // the call, not the return address
    if (__sanitizer_symbolize_pc) {
        __sanitizer_symbolize_pc(call, "%f %L", buffer, sizeof(buffer));
        return buffer;
    }
    Dl_info info{};
    if (dladdr(call, &info) && info.dli_sname) {
        int status = 0;
        char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : info.dli_sname;
        std::free(name);
        return out;
    }
    // Unnamed (a function of internal linkage): where addr2line finds it.
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    std::snprintf(buffer, sizeof(buffer), "%s+0x%zx", info.dli_fname ? info.dli_fname : "?",
                  size_t(reinterpret_cast<uintptr_t>(call) - base));
    return buffer;
}

}  // namespace

namespace heapcount {

void Start(Threads which) {
    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    counting = false;
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    for (Stack& s : table) s = Stack{};
    untracked = 0;
    tableLock.clear(std::memory_order_release);
    total = 0;
    bulletTotal = 0;
    allThreads = which == Threads::All;
    countsHere = true;
    counting = true;
}

void Stop() {
    counting = false;
    countsHere = false;
}

int64_t Count() { return total.load(); }
int64_t BulletCount() { return bulletTotal.load(); }

std::string Report(int maxStacks, int maxFrames) {
    const bool was = counting.exchange(false);
    std::vector<const Stack*> seen;
    for (const Stack& s : table)
        if (s.hash) seen.push_back(&s);
    // Those through operator new first, the most frequent first.
    std::sort(seen.begin(), seen.end(), [](const Stack* a, const Stack* b) {
        return a->bullet != b->bullet ? b->bullet : a->count > b->count;
    });
    std::string out = std::to_string(total.load()) + " allocations through operator new and " +
                      std::to_string(bulletTotal.load()) + " blocks taken by Bullet's heap, from " +
                      std::to_string(seen.size()) + " distinct call stacks";
    if (untracked) out += " (and " + std::to_string(untracked) + " whose stacks were not kept)";
    out += "\n";
    for (int i = 0; i < int(seen.size()) && i < maxStacks; ++i) {
        const Stack& s = *seen[size_t(i)];
        out += "-- " + std::to_string(s.count) + (s.bullet ? " taken by Bullet's heap" : "") + " from:\n";
        // From the caller of the allocation functions (ours, operator new, Bullet's
        // own in its LinearMath library) to the test's own body.
        int first = 0;
        for (int f = 0; f < s.depth && f < kOwnFrames + 4; ++f) {
            const std::string name = Describe(s.frames[f]);
            if (name.starts_with("heapcount::detail::") || name.starts_with("operator new") ||
                name.find("libLinearMath") != std::string::npos || name.starts_with("btAlignedAlloc") ||
                name.starts_with("rt::bulletheap::"))
                first = f + 1;
        }
        for (int f = first; f < s.depth && f < first + maxFrames; ++f) {
            const std::string frame = Describe(s.frames[f]);
            out += "   " + frame + "\n";
            if (frame.find("TestBody") != std::string::npos) break;
        }
    }
    counting = was;
    return out;
}

}  // namespace heapcount

// ---------------------------------------------------------------------------
// The replaced global allocation functions
// ---------------------------------------------------------------------------

void* operator new(std::size_t n) { return OrThrow(Allocate(n)); }
void* operator new[](std::size_t n) { return OrThrow(Allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(n, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
