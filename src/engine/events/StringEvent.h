#pragma once

#include "Event.h"

namespace wobblor
{

// Copies share the text by reference count, so copying one on the audio thread never allocates.
class StringEvent : public Event
{
public:
    StringEvent() noexcept : Event (kStringEventClass, 0) {}

    explicit StringEvent (int32_t eventId, const juce::String& t = {}) noexcept
        : Event (kStringEventClass, eventId), text (t) {}

    juce::String getString() const override { return text; }

    juce::String text;
};

}   // namespace wobblor
