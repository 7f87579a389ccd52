#pragma once

#include <atomic>

// Counts heap allocations (operator new and the C allocator) made by the current thread
// while a Scope is alive.
namespace AllocationCounter
{
    long count() noexcept;

    struct Scope
    {
        Scope() noexcept;
        ~Scope();
    };
}
