#include "EventDispatcherGui.h"

namespace wobblor
{

EventDispatcherGui::EventDispatcherGui()
{
    timer.start (kTimerMs);
}

EventDispatcherGui::~EventDispatcherGui()
{
    timer.stop();
}

void EventDispatcherGui::post (const Event& event, bool forward)
{
    // A full queue drops the new event; those already queued stay.
    if (event.eventClass == kStringEventClass)
    {
        const auto& source = static_cast<const StringEvent&> (event);
        stringQueue.pushWith ([&] (Slot<StringEvent>& slot)
        {
            slot.tag = event.eventClass;
            slot.forward = forward;
            slot.event = source;
        });
    }
    else
    {
        actionQueue.pushWith ([&] (Slot<ActionEvent>& slot)
        {
            slot.tag = event.eventClass;
            slot.forward = forward;
            slot.event = ActionEvent (event.id);
        });
    }
}

void EventDispatcherGui::deliverQueued()
{
    auto drain = [this] (auto& queue, auto empty)
    {
        decltype (empty) event;
        bool forward = false;

        // Move the text out so the slot holds no reference: a writer on the audio thread
        // must never be the one that frees a string.
        for (size_t n = 0; n < kQueueSlots
                           && queue.popWith ([&] (auto& slot) { event = std::move (slot.event); slot.event = empty; forward = slot.forward; });
             ++n)
        {
            if (forward)
                forwardToPeer (event);

            deliver (event);
        }
    };

    drain (actionQueue, ActionEvent());
    drain (stringQueue, StringEvent());
}

}   // namespace wobblor
