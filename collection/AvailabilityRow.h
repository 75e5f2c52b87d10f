#pragma once

#include "util/BulkAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// One variable's availability bits in an inventory, a bit per station: station 8 j + k is bit k of byte j, as the
// inventory file lays them.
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

    // n bits, not set to anything: every byte is written next.
    void allocate(int n)
    {
        const size_t bytes = bytesFor(n);
        BulkVector<uint8_t> fresh(bytes);
        own.swap(fresh);
        at = own.data();
        count = bytes;
        bitCount = n;
    }
    // n bits, all set or all clear.
    void fill(bool on, int n)
    {
        if (n != bitCount || !at)
            allocate(n);
        if (count > 0)
            std::memset(at, on ? 0xFF : 0, count);
        clearPadding();
    }
    void fill(bool on) { fill(on, bitCount); }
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

    BulkVector<uint8_t> own;
    uint8_t* at = nullptr;
    size_t count = 0;
    int bitCount = 0;
};
