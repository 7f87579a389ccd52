#pragma once

#include "IdleWork.h"
#include "engine/base/OwnedTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <limits>

namespace wobblor
{

constexpr int kIdleTimerMs = 50;

// The processor's work on the message thread: every kIdleTimerMs it carries out what a
// host asked for on its audio thread and, while the host sends no audio, drains the
// parameter changes and rebuilds waves, holding the callback lock only for short, bounded
// steps (tried, never waited for).
class IdleWorker
{
public:
    // What the ticks work on.
    class Client
    {
    public:
        virtual ~Client() = default;
        // The clock of the holds, in milliseconds.
        virtual juce::int64 idleClock() const noexcept = 0;
        // First thing every tick, audio or not: announcements and kept bank requests.
        virtual void idleChores() = 0;
        // Applies at most `budget` changes; true when nothing is left.
        virtual bool idleDrain (int budget) = 0;
    };

    IdleWorker (Client& worksFor, const juce::CriticalSection& lock) noexcept : client (worksFor), callbackLock (lock)
    {
    }

    void useWork (IdleWork* work) noexcept { idleWork = work; }

    // A block began at `now` (audio thread).
    void blockStarted (juce::int64 now) noexcept { lastBlockMs.store (now, std::memory_order_relaxed); }
    // True when a block began within the hold time before now (or after it).
    bool audioRunning (juce::int64 now) const noexcept;

    void tick();

    // The product starts it when built and stops it first thing when destroyed, on
    // whatever thread the host destroys it.
    OwnedTimer timer { [this] {
        tick();
    } };

    static constexpr juce::int64 kNeverMs = std::numeric_limits<juce::int64>::min() / 2;
    // When the last block began, in the client's clock.
    std::atomic<juce::int64> lastBlockMs { kNeverMs };

private:
    Client& client;
    const juce::CriticalSection& callbackLock;
    IdleWork* idleWork = nullptr;
};

}   // namespace wobblor
