#include "IdleWorker.h"
#include "ParameterStore.h"

#include <chrono>
#include <thread>

namespace wobblor
{

namespace
{
// Changes applied per hold of the callback lock by the idle tick: a few microseconds.
constexpr int kIdleChunk = 32;
// Between two holds the lock stays free long enough for a block that waits for it to
// wake up and take it.
constexpr int kIdlePauseMicroseconds = 200;
// The most holds of one tick; what is left waits for the next tick.
constexpr int kIdleHoldsPerTick = 64;

void pauseForAudio()
{
    std::this_thread::sleep_for (std::chrono::microseconds (kIdlePauseMicroseconds));
}
}   // namespace

bool IdleWorker::audioRunning (juce::int64 now) const noexcept
{
    return now - lastBlockMs.load (std::memory_order_relaxed) < kHoldMs;
}

void IdleWorker::tick()
{
    client.idleChores();

    // Offline or not: a host may leave the offline flag set long after its export, and
    // while no blocks come the edits must still reach the engine.
    if (audioRunning (client.idleClock()))
        return;

    // Drain in small steps, then claim the work that waits (wave rebuilds). Each step
    // holds the lock briefly and re-checks for audio, which then takes over the rest.
    bool claimed = false;

    for (int hold = 0; hold < kIdleHoldsPerTick; ++hold)
    {
        bool drained = false;

        {
            const juce::ScopedTryLock lock (callbackLock);

            if (! lock.isLocked() || audioRunning (client.idleClock()))
                return;

            drained = client.idleDrain (kIdleChunk);

            if (drained && idleWork != nullptr)
            {
                idleWork->publishIdleWork();
                claimed = idleWork->claimIdleWork();
            }
        }

        if (drained)
            break;

        pauseForAudio();
    }

    if (! claimed)
        return;

    // The work itself runs without the lock; a short hold then hands it over (or the
    // next block does).
    idleWork->doIdleWork();

    const juce::ScopedTryLock lock (callbackLock);

    if (lock.isLocked() && ! audioRunning (client.idleClock()))
        idleWork->publishIdleWork();
}

}   // namespace wobblor
