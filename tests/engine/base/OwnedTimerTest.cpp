// A timer whose owner a host may destroy on any thread: stop() must wait for a callback
// that runs on the message thread, and no callback may reach the owner afterwards.
#include "support/MessageLoop.h"
#include "engine/base/OwnedTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace wobblor;

TEST (OwnedTimer, StopWaitsForARunningCallbackAndNoneComesAfter)
{
    std::atomic<bool> inCallback { false }, stopped { false };
    std::atomic<int> calls { 0 }, callsAfterStop { 0 };

    auto timer = std::make_unique<OwnedTimer> ([&]
    {
        ++calls;
        inCallback = true;
        // Long enough for the other thread to try to stop the timer meanwhile.
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        callsAfterStop += stopped ? 1 : 0;
        inCallback = false;
    });

    timer->start (5);

    // The host's thread: stops and destroys the timer while a callback runs here.
    std::thread host ([&]
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! inCallback && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();

        timer->stop();
        stopped = true;
        timer.reset();
    });

    const bool stoppedInTime = dispatchMessagesUntil ([&] { return stopped.load(); });
    host.join();
    ASSERT_TRUE (stoppedInTime);
    ASSERT_GT (calls.load(), 0) << "no callback came";
    const int callsAtStop = calls;
    dispatchMessagesFor (std::chrono::milliseconds (60));

    EXPECT_EQ (callsAfterStop.load(), 0) << "stop() returned while a callback ran";
    EXPECT_EQ (calls.load(), callsAtStop) << "a callback came after stop()";
}

TEST (OwnedTimer, RunsOnTheMessageThreadAndStartsAgainAfterAStop)
{
    std::atomic<int> calls { 0 };
    OwnedTimer timer ([&calls] { ++calls; });

    timer.start (2);
    ASSERT_TRUE (dispatchMessagesUntil ([&calls] { return calls >= 3; }));
    timer.stop();
    const int atStop = calls;
    dispatchMessagesFor (std::chrono::milliseconds (20));
    EXPECT_EQ (calls.load(), atStop);

    timer.start (2);
    EXPECT_TRUE (dispatchMessagesUntil ([&calls, atStop] { return calls >= atStop + 3; }));
}
