#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace wobblor
{

// Bounded lock-free queue for any number of producers and consumers (a sequence number
// per cell, so a slot is published only after it has been written). It never allocates
// after construction and never waits: a full push and an empty pop fail at once.
// Capacity need not be a power of two: positions are 64-bit and never wrap in practice.
template <typename T, size_t Capacity>
class LockFreeQueue
{
public:
    static constexpr size_t capacity = Capacity;

    LockFreeQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    LockFreeQueue (const LockFreeQueue&) = delete;
    LockFreeQueue& operator= (const LockFreeQueue&) = delete;

    // Calls write (T&) on the claimed cell, then publishes it. False when full.
    template <typename Writer>
    bool pushWith (Writer&& write) noexcept
    {
        size_t pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[pos % Capacity];
            const size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = (intptr_t) seq - (intptr_t) pos;

            if (diff == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    write (cell.data);
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);
            }
        }
    }

    bool push (const T& item) noexcept
    {
        return pushWith ([&item] (T& slot) { slot = item; });
    }

    // Calls read (T&) on the oldest cell before releasing it, so the reader may move
    // the content out (and leave the slot empty). False when empty.
    template <typename Reader>
    bool popWith (Reader&& read) noexcept
    {
        size_t pos = dequeuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[pos % Capacity];
            const size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = (intptr_t) seq - (intptr_t) (pos + 1);

            if (diff == 0)
            {
                if (dequeuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    read (cell.data);
                    cell.sequence.store (pos + Capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = dequeuePos.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (T& out) noexcept
    {
        return popWith ([&out] (T& slot) { out = slot; });
    }

    // Approximate while producers or consumers run; exact when the queue is quiet.
    size_t size() const noexcept
    {
        const size_t w = enqueuePos.load (std::memory_order_acquire);
        const size_t r = dequeuePos.load (std::memory_order_acquire);
        return w > r ? w - r : 0;
    }

    bool isEmpty() const noexcept { return size() == 0; }

private:
    struct Cell
    {
        std::atomic<size_t> sequence;
        T data {};
    };

    alignas (64) Cell cells[Capacity];
    alignas (64) std::atomic<size_t> enqueuePos { 0 };
    alignas (64) std::atomic<size_t> dequeuePos { 0 };
};

}   // namespace wobblor
