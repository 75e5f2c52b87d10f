#pragma once

#include <QArrayData>
#include <QBitArray>

#include <cstddef>
#include <vector>

// The availability rows of large inventories (a bit per station and variable), kept when an inventory lets them go
// and handed to the next one of the same station count: an inventory read again then writes its rows into memory
// the process already has, as its arrays do (util/BulkAllocator.h). Safe from any thread.
namespace availabilityrows {
// Rows of fewer bytes come from the heap as usual.
constexpr size_t keptFrom = size_t(8) << 10;
// Where a row's bits lie within a cache line of the inventory file; a new row's bits lie alike within 32 bytes where
// the heap allows.
constexpr size_t bitPlace = (sizeof(QArrayData) + 1) % 64;
constexpr size_t keptLimit = size_t(16) << 20;
// An unshared row of n bits; a kept one holds the bits it had, a new one none.
QBitArray take(int n);
// The unshared large rows are kept (the oldest go beyond the limit); rows is left empty.
void keep(std::vector<QBitArray>& rows);
// The row's bytes, written in place: station 8 j + k is bit k of byte j. The row is first made unshared.
char* bytesOf(QBitArray& row);
// The bits past the row's size in its last byte are cleared, as in a row made from bytes.
void clearPadding(QBitArray& row);
size_t keptBytes();
void releaseKept();
} // namespace availabilityrows
