#pragma once

#include "ScopeSnapshot.h"

#include <atomic>

namespace wobblor
{

// Hands snapshots from the audio thread to one reader on the message thread without a
// lock: three buffers, one owned by the writer, one by the reader, and the third parked
// in `middle`, marked fresh when the writer parked it. Each side swaps its own buffer
// with the parked one, so neither ever sees the other halfway through a buffer.
//
// A snapshot is worth copying only while someone looks: the reader asks after each take,
// and the writer publishes only when asked.
class ScopeHandover
{
public:
    //================================================================== writer (audio thread)
    // True once for each request of the reader since the last call.
    bool claimRequest() noexcept
    {
        return wanted.load (std::memory_order_relaxed) && wanted.exchange (false, std::memory_order_relaxed);
    }

    // The writer's own buffer: fill it, then publish.
    ScopeSnapshot& back() noexcept { return buffers[writer]; }

    void publish() noexcept;

    // How many snapshots were published so far; read on any thread.
    unsigned publications() const noexcept { return published.load (std::memory_order_relaxed); }

    //================================================================== reader (message thread)
    // Moves on to the newest published snapshot, if there is one, and asks for the next.
    const ScopeSnapshot& take() noexcept;

    // The snapshot the last take gave, without asking for another.
    const ScopeSnapshot& taken() const noexcept { return buffers[reader]; }

private:
    static constexpr int kIndexMask = 3;
    static constexpr int kFresh = 4;

    ScopeSnapshot buffers[3];
    int writer = 0;
    int reader = 1;
    std::atomic<int> middle { 2 };
    std::atomic<bool> wanted { false };
    std::atomic<unsigned> published { 0 };
};

}   // namespace wobblor
