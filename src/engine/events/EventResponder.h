#pragma once

namespace wobblor
{

class Event;
class EventDispatcher;

// Hears the events it subscribed to at its dispatcher.
class EventResponder
{
public:
    explicit EventResponder (EventDispatcher* d) noexcept : responderDispatcher (d) {}
    virtual ~EventResponder() = default;

    virtual void respond (const Event&) {}

    EventDispatcher* responderDispatcher;
};

}   // namespace wobblor
