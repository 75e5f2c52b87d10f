#pragma once

#include <cstdint>

// Counts the heap bytes in use while armed, so that a test can bound what an operation asks for
// at its peak instead of timing it. The test program's allocator is wrapped for this (under
// AddressSanitizer its allocation hooks are used instead); only one watch is armed at a time.
class AllocationWatch
{
public:
    // Arms the watch; growth is counted from the bytes in use now.
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // Most bytes in use, beyond those at arming, at any moment since.
    int64_t peakGrowth() const;
    // Largest single block asked for since arming.
    int64_t largestBlock() const;
};
