#include "util/BulkAllocator.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace {
// Each block starts with its usable size and how it was had, so that a block handed out for a smaller request is
// still known whole when it comes back. The arrays start on a cache line: the kernel's copy between a file and
// memory runs at full speed only when both sides lie alike within 32 bytes, and the files read into these
// arrays place them on cache lines too.
constexpr size_t headerBytes = bulkmemory::alignment;
constexpr size_t keptBlocks = 64;
// Blocks of this size and more are mapped on their own, aligned to large pages and asked to be backed by them:
// a file read into them then costs a fraction of the translation misses and page faults.
constexpr size_t largePage = size_t(2) << 20;
constexpr size_t pageBytes = size_t(4) << 10;
enum Source : size_t { fromHeap, fromMapping };

struct Kept
{
    char* block;
    size_t bytes;
};

struct KeptBlocks
{
    std::mutex lock;
    // Oldest first.
    Kept blocks[keptBlocks];
    size_t count = 0;
    size_t bytes = 0;
};

// Never destroyed: arrays that live in statics are given back after every other static is gone.
KeptBlocks& kept()
{
    static KeptBlocks* const blocks = new KeptBlocks;
    return *blocks;
}

size_t& sizeOf(char* block)
{
    return *reinterpret_cast<size_t*>(block);
}

size_t& sourceOf(char* block)
{
    return reinterpret_cast<size_t*>(block)[1];
}

size_t mappedBytes(size_t bytes)
{
    const size_t whole = bytes + headerBytes;
    // A last large page that would hold little beyond the block covers it too; else its tail takes small pages.
    const size_t large = (whole + largePage - 1) / largePage * largePage;
    if (large - whole <= whole / 8)
        return large;
    return (whole + pageBytes - 1) / pageBytes * pageBytes;
}

// A block of the bytes and its header starting on a large page, or null.
char* mapBlock(size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const size_t length = mappedBytes(bytes);
    void* p = ::mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(p);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + largePage - 1) & ~(largePage - 1));
    // What lies outside the aligned block goes back at once.
    if (aligned > start)
        ::munmap(start, static_cast<size_t>(aligned - start));
    const size_t after = static_cast<size_t>(start + length + largePage - (aligned + length));
    if (after > 0)
        ::munmap(aligned + length, after);
    // Only a wish: without large pages the block works as well.
    ::madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
#else
    (void)bytes;
    return nullptr;
#endif
}

void freeBlock(char* block)
{
    if (sourceOf(block) == fromMapping)
        ::munmap(block, mappedBytes(sizeOf(block)));
    else
        ::operator delete(block, std::align_val_t(bulkmemory::alignment));
}

void removeAt(KeptBlocks& k, size_t i)
{
    k.bytes -= k.blocks[i].bytes;
    std::move(k.blocks + i + 1, k.blocks + k.count, k.blocks + i);
    --k.count;
}
} // namespace

namespace bulkmemory {

void* allocate(size_t bytes)
{
    KeptBlocks& k = kept();
    {
        std::lock_guard<std::mutex> guard(k.lock);
        size_t best = k.count;
        for (size_t i = 0; i < k.count; ++i) {
            const size_t have = k.blocks[i].bytes;
            if (have >= bytes && have - bytes <= bytes / 8 && (best == k.count || have < k.blocks[best].bytes))
                best = i;
        }
        if (best < k.count) {
            char* block = k.blocks[best].block;
            removeAt(k, best);
            return block + headerBytes;
        }
    }
    if (bytes > std::numeric_limits<size_t>::max() - headerBytes - 2 * largePage)
        throw std::bad_alloc();
    char* block = bytes >= largePage ? mapBlock(bytes) : nullptr;
    if (block) {
        sourceOf(block) = fromMapping;
    } else {
        block = static_cast<char*>(::operator new(bytes + headerBytes, std::align_val_t(bulkmemory::alignment)));
        sourceOf(block) = fromHeap;
    }
    sizeOf(block) = bytes;
    return block + headerBytes;
}

void deallocate(void* p) noexcept
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - headerBytes;
    const size_t bytes = sizeOf(block);
    char* dropped[keptBlocks + 1];
    size_t droppedCount = 0;
    if (bytes > keptLimit) {
        dropped[droppedCount++] = block;
    } else {
        KeptBlocks& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        // The oldest go first, until the newest fits.
        while (k.count > 0 && (k.count == keptBlocks || k.bytes + bytes > keptLimit)) {
            dropped[droppedCount++] = k.blocks[0].block;
            removeAt(k, 0);
        }
        k.blocks[k.count++] = {block, bytes};
        k.bytes += bytes;
    }
    for (size_t i = 0; i < droppedCount; ++i)
        freeBlock(dropped[i]);
}

size_t keptBytes()
{
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.bytes;
}

void releaseKept()
{
    KeptBlocks& k = kept();
    Kept blocks[keptBlocks];
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        std::copy(k.blocks, k.blocks + k.count, blocks);
        count = k.count;
        k.count = 0;
        k.bytes = 0;
    }
    for (size_t i = 0; i < count; ++i)
        freeBlock(blocks[i].block);
}

} // namespace bulkmemory
