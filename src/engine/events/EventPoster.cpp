/*
 * Wraps ids and texts in action or string events and posts them with forwarding on, so both sides
 * hear them.
 */
#include "EventPoster.h"
#include "ActionEvent.h"
#include "EventDispatcher.h"
#include "EventIds.h"
#include "StringEvent.h"

namespace wobblor
{

void EventPoster::post (const Event& event) const
{
    // Without a target, the event is dropped.
    if (posterTarget != nullptr)
        posterTarget->post (event, true);
}

void EventPoster::postAction (int id) const
{
    post (ActionEvent (id));
}

void EventPoster::postString (int id, const juce::String& text) const
{
    post (StringEvent (id, text));
}

void EventPoster::postMessage (const juce::String& text) const
{
    postString (kEventTip, text);
}

}   // namespace wobblor
