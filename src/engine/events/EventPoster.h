#pragma once

#include <juce_core/juce_core.h>

namespace wobblor
{

class Event;
class EventDispatcher;

// Sends events to its target dispatcher; they reach the subscribers of both sides.
class EventPoster
{
public:
    explicit EventPoster (EventDispatcher* target) noexcept : posterTarget (target) {}

    void post (const Event& event) const;
    void postAction (int id) const;
    void postString (int id, const juce::String& text) const;
    void postMessage (const juce::String& text) const;

    EventDispatcher* posterTarget;
};

}   // namespace wobblor
