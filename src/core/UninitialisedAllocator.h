#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// A vector allocator that leaves new elements of trivial types unwritten. A working plane
// that is written in full by a parallel pass then has its fresh pages faulted in by the
// threads that write them, instead of being zeroed first on one thread.
template <typename T> class UninitialisedAllocator : public std::allocator<T>
{
public:
    template <typename U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() noexcept = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>& other) noexcept
        : std::allocator<T>(other)
    {
    }

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
