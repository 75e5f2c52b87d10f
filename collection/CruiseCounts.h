#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// The per-variable value counts of a cruise record, used like a vector of int32. Up to inlineCount of them lie in
// the record itself: an inventory holds a record per cruise, tens of thousands, and with the usual number of
// variables none of them needs an allocation of its own.
class CruiseCounts
{
public:
    static constexpr size_t inlineCount = 32;

    CruiseCounts() = default;
    CruiseCounts(const CruiseCounts&) = delete;
    CruiseCounts& operator=(const CruiseCounts&) = delete;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    int32_t* data() { return heap ? heap.get() : local; }
    const int32_t* data() const { return heap ? heap.get() : local; }
    int32_t& operator[](size_t i) { return data()[i]; }
    int32_t operator[](size_t i) const { return data()[i]; }
    int32_t* begin() { return data(); }
    int32_t* end() { return data() + count; }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + count; }

    // The counts kept, new ones 0.
    void resize(size_t n)
    {
        grow(n);
        if (n > count)
            std::fill(data() + count, data() + n, 0);
        count = n;
    }
    void assign(size_t n, int32_t value)
    {
        count = 0;
        grow(n);
        std::fill(data(), data() + n, value);
        count = n;
    }
    void push_back(int32_t value)
    {
        grow(count + 1);
        data()[count++] = value;
    }
    void clear() { count = 0; }
    // The n counts as they lie at from.
    void assignBytes(const char* from, size_t n)
    {
        count = 0;
        grow(n);
        if (n > 0)
            std::memcpy(data(), from, n * sizeof(int32_t));
        count = n;
    }

private:
    void grow(size_t n)
    {
        if (n <= capacity)
            return;
        const size_t more = std::max(n, 2 * capacity);
        std::unique_ptr<int32_t[]> bigger(new int32_t[more]);
        if (count > 0)
            std::memcpy(bigger.get(), data(), count * sizeof(int32_t));
        heap = std::move(bigger);
        capacity = more;
    }

    int32_t local[inlineCount];
    std::unique_ptr<int32_t[]> heap;
    size_t count = 0;
    size_t capacity = inlineCount;
};
