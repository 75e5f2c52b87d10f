#pragma once

#include <cstddef>
#include <cstdint>

// Dimensions of one netCDF variable at most.
constexpr int ncMaxDims = 50;

// A netCDF read request: start, count and stride per dimension of the variable, in its own
// dimension order, and the number of values it stands for (dimensions without a role, such as
// string dimensions, do not enter it). A plain record held on the stack; only the first
// dimension-count entries are meaningful.
struct RNcHyperSlab
{
    size_t start[ncMaxDims];
    size_t count[ncMaxDims];
    ptrdiff_t stride[ncMaxDims];
    uint64_t valueCount;
};
