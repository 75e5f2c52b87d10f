#pragma once

// Storage and scaling helpers shared by the two- and three-dimensional gridding fields.

#include <cstddef>
#include <limits>
#include <new>

namespace fieldarrays {

// Asks for large pages under a block of many megabytes: a window of millions of points otherwise
// spends most of its first load in faulting in its fresh memory a small page at a time.
void adviseLargePages(void* block, size_t bytes);

// Heap blocks may fail to allocate; the caller then frees its whole group.
template<typename T> bool allocateArray(T*& p, long long n)
{
    p = nullptr;
    if (n < 0 || static_cast<unsigned long long>(n) > std::numeric_limits<size_t>::max() / sizeof(T))
        return false;
    p = new (std::nothrow) T[static_cast<size_t>(n)];
    if (p)
        adviseLargePages(p, static_cast<size_t>(n) * sizeof(T));
    return p != nullptr;
}

template<typename T> void freeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

// The largest scale length, missing ones left out; 1 when there is none.
double largestScale(const double* scales, int n);
// Each node lies (node spacing) * ref / scale of the node before it beyond that one; node 0 at 0.
void scaleNodes(const double* nodes, const double* scales, int n, double ref, float* nodesT);
// exp(-a / 10) from the weight table, interpolated linearly between its entries; a below 200.
inline double tableWeight(const double* table, double a)
{
    const int i = static_cast<int>(a);
    return table[i] + (a - i) * (table[i + 1] - table[i]);
}

} // namespace fieldarrays
