#pragma once

#include <atomic>

// Counts heap allocations made by the current thread while a Scope is alive.
namespace AllocationCounter
{
    long count() noexcept;

    struct Scope
    {
        Scope() noexcept;
        ~Scope();
    };
}
