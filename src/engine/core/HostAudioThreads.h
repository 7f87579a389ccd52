#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace wobblor
{

// The threads that ran blocks lately (a host may use a pool of them).
class HostAudioThreads
{
public:
    static constexpr int kRemembered = 4;

    // The calling thread runs a block.
    void note() noexcept
    {
        const auto self = std::this_thread::get_id();

        for (auto& t : threads)
            if (t.load (std::memory_order_relaxed) == self)
                return;

        threads[next.fetch_add (1, std::memory_order_relaxed) % kRemembered].store (self, std::memory_order_relaxed);
    }

    // Whether the calling thread is one of them (never the message thread).
    bool isCurrent() const noexcept
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            return false;

        const auto self = std::this_thread::get_id();

        for (auto& t : threads)
            if (t.load (std::memory_order_relaxed) == self)
                return true;

        return false;
    }

private:
    std::atomic<std::thread::id> threads[kRemembered] {};
    std::atomic<int> next { 0 };
};

}   // namespace wobblor
