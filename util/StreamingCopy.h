#pragma once

#include <cstddef>

// Copies n bytes to memory that is written whole and not read again soon (an array filled from a file):
// the stores go past the cache, so the destination is not read into it first only to be overwritten.
// The ranges must not overlap. Where the processor has no such stores it is a plain copy.
void copyPastCache(void* dest, const void* src, size_t n);
