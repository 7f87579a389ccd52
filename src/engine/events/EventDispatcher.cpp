/*
 * Keeps handlers listed by event id, delivers an event to its id's handlers in the order they
 * subscribed, and hands events on to the linked peer.
 */
#include "EventDispatcher.h"
#include "EventHandler.h"

namespace wobblor
{

void EventDispatcher::addHandler (EventHandler* handler, int id)
{
    subscriptions[id].push_back (handler);
}

void EventDispatcher::setPeer (EventDispatcher* newPeer) noexcept
{
    peer.set (newPeer);
}

void EventDispatcher::forwardToPeer (const Event& event)
{
    const GuardedPointer<EventDispatcher>::Use p (peer);

    if (p)
        p->post (event, false);
}

void EventDispatcher::deliver (const Event& event)
{
    const auto it = subscriptions.find (event.id);

    if (it == subscriptions.end())
        return;

    for (auto* handler : it->second)
        handler->respond (event);
}

}   // namespace wobblor
