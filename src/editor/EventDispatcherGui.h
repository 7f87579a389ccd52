#pragma once

#include "engine/events/EventDispatcher.h"
#include "engine/base/OwnedTimer.h"

namespace wobblor
{

// The editor's dispatcher: queues every event (from any thread) and delivers the queue
// on the message thread every 30 ms, action events first, then string events.
class EventDispatcherGui : public EventDispatcher
{
public:
    static constexpr int kTimerMs = 30;

    EventDispatcherGui();
    ~EventDispatcherGui() override;

    void post (const Event& event, bool forward) override;

    // The timer's work; public so that it can be driven directly. Delivers at most what
    // the queues held when it started, so producers that keep posting cannot keep it going.
    void deliverQueued();

    // Any thread; returns once no delivery runs or will start.
    void stopTimer() { timer.stop(); }

private:
    OwnedTimer timer { [this] { deliverQueued(); } };
};

}   // namespace wobblor
