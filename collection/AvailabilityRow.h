#pragma once

#include "util/BulkAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// One variable's availability bits in an inventory, a bit per station: station 8 j + k is bit k of byte j, as the
// inventory file lays them. The bytes are the row's own, or lie in a block its inventory keeps for as long as the row
// shows them (a reload shows the file's rows where it read them); writes go where the bytes lie.
class AvailabilityRow
{
public:
    AvailabilityRow() = default;
    AvailabilityRow(const AvailabilityRow&) = delete;
    AvailabilityRow& operator=(const AvailabilityRow&) = delete;
    AvailabilityRow(AvailabilityRow&& other) noexcept { swap(other); }
    AvailabilityRow& operator=(AvailabilityRow&& other) noexcept
    {
        swap(other);
        return *this;
    }

    int size() const { return bitCount; }
    size_t byteCount() const { return count; }
    const uint8_t* bits() const { return at; }
    uint8_t* bits() { return at; }

    bool testBit(int i) const { return ((at[static_cast<size_t>(i) >> 3] >> (i & 7)) & 1u) != 0; }
    void setBit(int i, bool on)
    {
        uint8_t& byte = at[static_cast<size_t>(i) >> 3];
        const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
        byte = static_cast<uint8_t>(on ? byte | mask : byte & ~mask);
    }

    // n bits of the row's own, not set to anything: every byte is written next. Large rows start placeInLine bytes
    // into a cache line, so that the kernel's copy to or from a file that lays its rows so runs at full speed.
    void allocate(int n, size_t placeInLine = 0)
    {
        const size_t bytes = bytesFor(n);
        const size_t place = placeInLine % bulkmemory::alignment;
        BulkVector<uint8_t> fresh(bytes + place);
        own.swap(fresh);
        at = own.data() + place;
        count = bytes;
        bitCount = n;
    }
    // n bits of the row's own (or as many where it shows them), all set or all clear.
    void fill(bool on, int n, size_t placeInLine = 0)
    {
        if (n != bitCount || !at)
            allocate(n, placeInLine);
        if (count > 0)
            std::memset(at, on ? 0xFF : 0, count);
        clearPadding();
    }
    void fill(bool on) { fill(on, bitCount); }
    // The n bits at where, which stay there.
    void show(uint8_t* where, int n)
    {
        BulkVector<uint8_t>().swap(own);
        at = where;
        count = bytesFor(n);
        bitCount = n;
    }
    // The bits past the size in the last byte are cleared, so that rows of equal bits have equal bytes.
    void clearPadding()
    {
        if (bitCount % 8 != 0)
            at[count - 1] &= static_cast<uint8_t>(0xFFu >> (8 - bitCount % 8));
    }

    void swap(AvailabilityRow& other) noexcept
    {
        own.swap(other.own);
        std::swap(at, other.at);
        std::swap(count, other.count);
        std::swap(bitCount, other.bitCount);
    }

    friend bool operator==(const AvailabilityRow& a, const AvailabilityRow& b)
    {
        return a.bitCount == b.bitCount && (a.count == 0 || std::memcmp(a.at, b.at, a.count) == 0);
    }
    friend bool operator!=(const AvailabilityRow& a, const AvailabilityRow& b) { return !(a == b); }

private:
    static size_t bytesFor(int n) { return n > 0 ? (static_cast<size_t>(n) + 7) / 8 : 0; }

    // Empty while the row shows bytes it does not own.
    BulkVector<uint8_t> own;
    uint8_t* at = nullptr;
    size_t count = 0;
    int bitCount = 0;
};
