/*
 * Keeps a program-wide count of heap bytes in use and, while a watch is armed, the highest count
 * reached and the largest single request. Allocations and frees arrive either from hooks
 * registered with the sanitizer runtime or from replacements of the C allocation functions that
 * forward to the __libc_ ones; both report through noteAllocated and noteFreed. The watch object
 * has no state of its own: its constructor resets the shared atomics and its methods read them, so
 * two watches alive together would disturb each other.
 */
#include "AllocationWatch.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUELARA_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELARA_SANITIZED_HEAP 1
#endif
#endif

namespace {
// Constant-initialised: the allocator is called before any constructor runs.
std::atomic<int64_t> inUse {0};
std::atomic<int64_t> baseline {0};
std::atomic<int64_t> peak {0};
std::atomic<int64_t> largest {0};
std::atomic<bool> armed {false};

// A failed exchange puts the current value into seen, so the loop ends once the value is stored or
// another thread has stored one at least as large.
void raiseTo(std::atomic<int64_t>& target, int64_t value)
{
    int64_t seen = target.load(std::memory_order_relaxed);
    while (value > seen && !target.compare_exchange_weak(seen, value, std::memory_order_relaxed)) { }
}

void noteAllocated(int64_t bytes, int64_t asked)
{
    const int64_t now = inUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (armed.load(std::memory_order_relaxed)) {
        raiseTo(peak, now);
        raiseTo(largest, asked);
    }
}

void noteFreed(int64_t bytes)
{
    inUse.fetch_sub(bytes, std::memory_order_relaxed);
}
} // namespace

#ifdef QUELARA_SANITIZED_HEAP

// The sanitizer runtime's allocation interface.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {
void mallocHook(const volatile void*, size_t n)
{
    noteAllocated(static_cast<int64_t>(n), static_cast<int64_t>(n));
}

void freeHook(const volatile void* p)
{
    noteFreed(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
}

void installHooks()
{
    // The static local registers the hooks once however many watches are made; a second
    // registration would count blocks twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
    (void)installed;
}
} // namespace

#else

#include <malloc.h>

#include <cerrno>

// The C allocator of the whole test program, wrapped: each call is passed on to the C library's
// own and counted on the way. Blocks of calls not wrapped here are counted when freed only,
// which can only lower the counts.
extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t count, size_t n);
void* __libc_realloc(void* p, size_t n);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t n);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    if (p)
        noteAllocated(static_cast<int64_t>(malloc_usable_size(p)), static_cast<int64_t>(n));
    return p;
}

void* calloc(size_t count, size_t n)
{
    void* p = __libc_calloc(count, n);
    // The product below is formed once the block exists: calloc returns null when count * n
    // overflows.
    if (p)
        noteAllocated(static_cast<int64_t>(malloc_usable_size(p)), static_cast<int64_t>(count * n));
    return p;
}

void* realloc(void* p, size_t n)
{
    // Read before the call, as p may no longer be valid after it.
    const int64_t before = p ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, n);
    // A null result for a nonzero n is a failure that leaves the old block in place, so the count
    // stays; with n == 0 the block was freed.
    if (q) {
        noteFreed(before);
        noteAllocated(static_cast<int64_t>(malloc_usable_size(q)), static_cast<int64_t>(n));
    } else if (p && n == 0) {
        noteFreed(before);
    }
    return q;
}

void free(void* p)
{
    if (!p)
        return;
    noteFreed(static_cast<int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}

void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    if (p)
        noteAllocated(static_cast<int64_t>(malloc_usable_size(p)), static_cast<int64_t>(n));
    return p;
}

void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n)
{
    // A power of two shares no bit with its predecessor: 16 & 15 is 0 and passes, 24 & 23 is 16
    // and is refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {
void installHooks() { }
} // namespace

#endif

AllocationWatch::AllocationWatch()
{
    installHooks();
    // Baseline and peak start from the same value and raiseTo never lowers the peak, so growth
    // starts at 0 and cannot be negative.
    const int64_t now = inUse.load(std::memory_order_relaxed);
    baseline.store(now, std::memory_order_relaxed);
    peak.store(now, std::memory_order_relaxed);
    largest.store(0, std::memory_order_relaxed);
    armed.store(true, std::memory_order_relaxed);
}

AllocationWatch::~AllocationWatch()
{
    // Stops peak and largest; inUse goes on counting, so the next watch finds a current baseline.
    armed.store(false, std::memory_order_relaxed);
}

int64_t AllocationWatch::peakGrowth() const
{
    return peak.load(std::memory_order_relaxed) - baseline.load(std::memory_order_relaxed);
}

int64_t AllocationWatch::largestBlock() const
{
    return largest.load(std::memory_order_relaxed);
}
