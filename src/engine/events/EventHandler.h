#pragma once

#include "EventPoster.h"
#include "EventResponder.h"

namespace wobblor
{

// Both hears and sends, through one dispatcher.
class EventHandler : public EventResponder, public EventPoster
{
public:
    explicit EventHandler (EventDispatcher* d) noexcept : EventResponder (d), EventPoster (d) {}

    void subscribe (int id);
};

}   // namespace wobblor
