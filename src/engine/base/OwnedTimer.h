#pragma once

#include <functional>

namespace wobblor
{

// A timer for an object that a host may destroy on any thread. JUCE's Timer must be
// stopped on the message thread: stopped elsewhere, a callback that the timer thread has
// already picked can still start after stopTimer returns, and run on a destroyed owner.
// Here the callback runs under a mutex that stop() takes, so stop() returns only once no
// callback runs and none will call the owner again; the juce::Timer itself is deleted on
// the message thread, after any callback that was already on its way.
class OwnedTimer
{
public:
    explicit OwnedTimer (std::function<void()> callback);
    ~OwnedTimer();

    void start (int intervalMs);

    // Any thread, any number of times.
    void stop();

    OwnedTimer (const OwnedTimer&) = delete;
    OwnedTimer& operator= (const OwnedTimer&) = delete;

private:
    struct Core;
    Core* core;
};

}   // namespace wobblor
