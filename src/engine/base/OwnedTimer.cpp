#include "OwnedTimer.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace wobblor
{

struct OwnedTimer::Core : public juce::Timer
{
    explicit Core (std::function<void()> c) : callback (std::move (c)) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> running (mutex);

        if (live)
            callback();
    }

    std::mutex mutex;
    bool live = true;
    std::function<void()> callback;
};

OwnedTimer::OwnedTimer (std::function<void()> callback)
    : core (new Core (std::move (callback)))
{
}

OwnedTimer::~OwnedTimer()
{
    stop();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        delete core;
        return;
    }

    // A callback picked before stop() may still be about to enter the Core, so the message
    // that owns it now is released on the message thread, after that callback. A message
    // that never runs (no loop, or shutdown) still releases it; one that cannot be posted
    // releases it here, where no callback can come any more.
    juce::MessageManager::callAsync ([owned = std::shared_ptr<Core> (core)] {});
}

void OwnedTimer::start (int intervalMs)
{
    {
        const std::lock_guard<std::mutex> guard (core->mutex);
        core->live = true;
    }

    core->startTimer (intervalMs);
}

void OwnedTimer::stop()
{
    {
        // Waits for a running callback; the next ones find the timer dead.
        const std::lock_guard<std::mutex> guard (core->mutex);
        core->live = false;
    }

    core->stopTimer();
}

}   // namespace wobblor
