#pragma once

#include "EventDispatcher.h"

#include <juce_events/juce_events.h>

// The editor's dispatcher: queues every event (from any thread) and delivers the queue
// on the message thread every 30 ms, action events first, then string events.
class EventDispatcherGui : public EventDispatcher, public juce::Timer
{
public:
    static constexpr int kTimerMs = 30;

    EventDispatcherGui();
    ~EventDispatcherGui() override;

    void post (const Event& event, bool forward) override;

    // The timer's work; public so that it can be driven directly.
    void deliverQueued();

private:
    void timerCallback() override { deliverQueued(); }
};
