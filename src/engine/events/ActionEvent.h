/*
 * An event of the action class, which carries only an id and no text.
 */
#pragma once

#include "Event.h"

namespace wobblor
{

class ActionEvent : public Event
{
public:
    ActionEvent() noexcept : Event (kActionEventClass, 0) {}
    explicit ActionEvent (int32_t eventId) noexcept : Event (kActionEventClass, eventId) {}
};

}   // namespace wobblor
