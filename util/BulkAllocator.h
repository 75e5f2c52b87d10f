#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Allocator of large arrays that are filled whole right after they are sized (from a file or by an
// explicit fill): sizing leaves the elements uninitialised instead of zeroing them first, so each page is
// written once.
template<typename T> class BulkAllocator : public std::allocator<T>
{
    static_assert(std::is_trivially_copyable<T>::value, "bulk arrays hold plain values");

public:
    using value_type = T;
    template<typename U> struct rebind
    {
        using other = BulkAllocator<U>;
    };

    BulkAllocator() noexcept = default;
    template<typename U> BulkAllocator(const BulkAllocator<U>&) noexcept { }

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
