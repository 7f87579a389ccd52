/*
 * Tests the idle worker's tick. Every tick runs the client's chores. It drains the client only
 * once a full hold time has passed with no audio block, and it goes on in steps of 32 until the
 * client reports it is done. A tick gives up instead of waiting when the callback lock is taken.
 * Idle work runs as publish, claim, do and publish again. Client fakes the clock and counts its
 * calls; Work logs the order of calls and checks that the lock is free while the work runs.
 */
#include "engine/core/IdleWorker.h"
#include "engine/core/ParameterStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace wobblor;

namespace
{
struct Client : public IdleWorker::Client
{
    juce::int64 idleClock() const noexcept override { return now; }
    void idleChores() override { ++chores; }

    bool idleDrain (int budget) override
    {
        budgets.push_back (budget);
        // This reports done once more calls have been made than drainsLeftOver. With 3 left over,
        // the first three calls return false and the fourth returns true.
        return (int) budgets.size() > drainsLeftOver;
    }

    juce::int64 now = 1000000;
    int chores = 0;
    int drainsLeftOver = 0;
    std::vector<int> budgets;
};

// Wave rebuilds as the worker sees them; notes whether the callback lock was free while
// the work itself ran.
struct Work : public IdleWork
{
    explicit Work (juce::CriticalSection& l) : lock (l) {}

    bool claimIdleWork() override
    {
        calls += "claim ";
        return claims;
    }

    void doIdleWork() override
    {
        calls += "do ";
        // The check runs on another thread because juce::CriticalSection is reentrant, so the
        // ticking thread could enter it even while holding it.
        std::thread other ([this] {
            lockWasFree = lock.tryEnter();
            if (lockWasFree)
                lock.exit();
        });
        other.join();
    }

    void publishIdleWork() override { calls += "publish "; }

    juce::CriticalSection& lock;
    bool claims = true;
    bool lockWasFree = false;
    std::string calls;
};

class IdleWorkerFixture : public ::testing::Test
{
protected:
    Client client;
    juce::CriticalSection callbackLock;
    IdleWorker worker { client, callbackLock };
};

TEST_F (IdleWorkerFixture, DrainsOnlyOnceNoBlockCameForTheHoldTime)
{
    EXPECT_FALSE (worker.audioRunning (client.now)) << "a new instance has never seen a block";

    worker.blockStarted (client.now);
    worker.tick();
    EXPECT_EQ (client.chores, 1) << "every tick";
    EXPECT_TRUE (client.budgets.empty());

    // A gap of exactly kHoldMs since the block started is enough to allow a drain.
    client.now += kHoldMs;
    worker.tick();
    EXPECT_EQ (client.chores, 2);
    EXPECT_EQ (client.budgets, std::vector<int> { 32 });
}

TEST_F (IdleWorkerFixture, ALongDrainGoesInSmallStepsWithinOneTick)
{
    client.drainsLeftOver = 3;
    // No block has ever started, so the first tick drains at once and keeps going until the client
    // is done.
    worker.tick();
    EXPECT_EQ (client.budgets, (std::vector<int> { 32, 32, 32, 32 }));
}

TEST_F (IdleWorkerFixture, NeverWaitsForTheCallbackLock)
{
    std::atomic<bool> held { false }, release { false };
    std::thread audio ([&] {
        const juce::ScopedLock lock (callbackLock);
        held = true;
        while (! release)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    // The lock is held on another thread, so the tick must return without draining.
    worker.tick();
    EXPECT_TRUE (client.budgets.empty());
    release = true;
    audio.join();
}

TEST_F (IdleWorkerFixture, ClaimedWorkRunsOffTheLockAndIsHandedOverUnderIt)
{
    Work work (callbackLock);
    worker.useWork (&work);
    worker.tick();
    // The first publish comes before the claim. Without a claim, as at 426, nothing after the
    // claim runs.
    EXPECT_EQ (work.calls, "publish claim do publish ");
    EXPECT_TRUE (work.lockWasFree);

    work.calls.clear();
    work.claims = false;
    worker.tick();
    EXPECT_EQ (work.calls, "publish claim ");
}
}   // namespace
