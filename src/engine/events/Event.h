#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace wobblor
{

enum EventClass : int32_t
{
    kActionEventClass = 1,
    kStringEventClass = 4
};

// A small value passed between the audio side and the editor side: what happened (id)
// and, for string events, a text.
class Event
{
public:
    Event (int32_t cls, int32_t eventId) noexcept : eventClass (cls), id (eventId) {}
    virtual ~Event() = default;

    Event (const Event&) = default;
    Event& operator= (const Event&) = default;

    virtual juce::String getString() const { return {}; }

    int32_t eventClass;
    int32_t id;
};

}   // namespace wobblor
