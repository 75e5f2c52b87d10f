#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Large blocks given back are kept for the next array of about their size, up to keptLimit bytes in all: an
// inventory read again and again (each collection opened anew) then writes into pages it already has instead of
// faulting thousands of fresh ones each time. Safe from any thread.
namespace bulkmemory {
// Blocks smaller than this come from the heap as usual; the heap reuses them itself.
constexpr size_t keptFrom = size_t(64) << 10;
constexpr size_t keptLimit = size_t(64) << 20;
// Kept blocks start on a cache line.
constexpr size_t alignment = 64;
// A kept block serves a request it exceeds by at most an eighth.
void* allocate(size_t bytes);
void deallocate(void* p) noexcept;
// Bytes held in kept blocks now.
size_t keptBytes();
// Every kept block goes back to the system.
void releaseKept();
} // namespace bulkmemory

// Allocator of large arrays that are filled whole right after they are sized (from a file or by an
// explicit fill): sizing leaves the elements uninitialised instead of zeroing them first, so each page is
// written once, and large blocks are recycled as above.
template<typename T> class BulkAllocator : public std::allocator<T>
{
    static_assert(std::is_trivially_copyable<T>::value, "bulk arrays hold plain values");
    static_assert(alignof(T) <= alignof(std::max_align_t), "bulk blocks have the heap's alignment");

public:
    using value_type = T;
    template<typename U> struct rebind
    {
        using other = BulkAllocator<U>;
    };

    BulkAllocator() noexcept = default;
    template<typename U> BulkAllocator(const BulkAllocator<U>&) noexcept { }

    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < bulkmemory::keptFrom)
            return std::allocator<T>::allocate(n);
        return static_cast<T*>(bulkmemory::allocate(bytes));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) < bulkmemory::keptFrom)
            std::allocator<T>::deallocate(p, n);
        else
            bulkmemory::deallocate(p);
    }

    // Value-initialisation on sizing is skipped; a value given is still copied in.
    template<typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template<typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template<typename T, typename U> bool operator==(const BulkAllocator<T>&, const BulkAllocator<U>&) noexcept
{
    return true;
}
template<typename T, typename U> bool operator!=(const BulkAllocator<T>&, const BulkAllocator<U>&) noexcept
{
    return false;
}

template<typename T> using BulkVector = std::vector<T, BulkAllocator<T>>;

// A bulk vector whose elements' place is kept beside it.
template<typename T> class BulkArray
{
public:
    BulkArray() = default;
    BulkArray(const BulkArray&) = delete;
    BulkArray& operator=(const BulkArray&) = delete;

    // The elements' place is kept beside the vector, so that an element costs one load as a vector's does: the
    // rebuild's loop stores into these arrays a million times.
    T* data() { return at; }
    const T* data() const { return at; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return at[i]; }
    const T& operator[](size_t i) const { return at[i]; }
    T* begin() { return at; }
    T* end() { return at + count; }
    const T* begin() const { return at; }
    const T* end() const { return at + count; }

    void assign(size_t n, const T& value)
    {
        own.assign(n, value);
        takeOwn();
    }
    // Elements kept up to n, new ones uninitialised.
    void resize(size_t n)
    {
        own.resize(n);
        takeOwn();
    }
    // The vectors' buffers change hands with the places that point into them.
    void swap(BulkArray& other)
    {
        own.swap(other.own);
        std::swap(at, other.at);
        std::swap(count, other.count);
    }

private:
    void takeOwn()
    {
        at = own.data();
        count = own.size();
    }

    BulkVector<T> own;
    T* at = nullptr;
    size_t count = 0;
};
