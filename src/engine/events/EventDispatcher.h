#pragma once

#include "engine/base/GuardedPointer.h"
#include "engine/base/LockFreeQueue.h"
#include "ActionEvent.h"
#include "StringEvent.h"

#include <map>
#include <vector>

namespace wobblor
{

class EventHandler;

// Delivers events to the handlers subscribed to their id, and hands them over to the
// dispatcher of the other side (its peer) while the two are linked.
class EventDispatcher
{
public:
    // A ring of 501 slots holds at most 500 events.
    static constexpr size_t kQueueSlots = 501;

    EventDispatcher() = default;
    virtual ~EventDispatcher() = default;

    EventDispatcher (const EventDispatcher&) = delete;
    EventDispatcher& operator= (const EventDispatcher&) = delete;

    virtual void post (const Event& event, bool forward) = 0;

    // Subscriptions are made while the owner is being built, before events flow.
    void addHandler (EventHandler* handler, int id);

    // Links or unlinks the other side. Unlinking waits until no post is still handing an
    // event to the old peer, so the caller may destroy that peer right afterwards. Only
    // the message thread links and unlinks; posting threads never wait.
    void setPeer (EventDispatcher* newPeer) noexcept;
    EventDispatcher* getPeer() const noexcept { return peer.peek(); }

protected:
    template <typename EventT>
    struct Slot
    {
        int32_t tag = 0;
        bool forward = false;
        EventT event;
    };

    void deliver (const Event& event);
    void forwardToPeer (const Event& event);

    std::map<int, std::vector<EventHandler*>> subscriptions;

    LockFreeQueue<Slot<ActionEvent>, kQueueSlots - 1> actionQueue;
    LockFreeQueue<Slot<StringEvent>, kQueueSlots - 1> stringQueue;

private:
    GuardedPointer<EventDispatcher> peer;
};

}   // namespace wobblor
