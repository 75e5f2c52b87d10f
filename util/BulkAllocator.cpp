#include "util/BulkAllocator.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {
// Each block starts with its usable size, so that a block handed out for a smaller request is still known whole
// when it comes back.
constexpr size_t headerBytes = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);
constexpr size_t keptBlocks = 64;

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
    if (bytes > std::numeric_limits<size_t>::max() - headerBytes)
        throw std::bad_alloc();
    char* block = static_cast<char*>(::operator new(bytes + headerBytes));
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
        ::operator delete(dropped[i]);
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
        ::operator delete(blocks[i].block);
}

} // namespace bulkmemory
