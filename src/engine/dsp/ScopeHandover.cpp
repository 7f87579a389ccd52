#include "ScopeHandover.h"

namespace wobblor
{

static_assert (std::atomic<int>::is_always_lock_free, "the audio thread must not wait on a lock");

void ScopeHandover::publish() noexcept
{
    // Release hands the reader the copy just made; acquire makes sure the reader is done
    // with the buffer the writer gets back before it is overwritten.
    writer = middle.exchange (writer | kFresh, std::memory_order_acq_rel) & kIndexMask;
    published.store (published.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

const ScopeSnapshot& ScopeHandover::take() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & kFresh) != 0)
        reader = middle.exchange (reader, std::memory_order_acq_rel) & kIndexMask;

    wanted.store (true, std::memory_order_relaxed);
    return buffers[reader];
}

}   // namespace wobblor
