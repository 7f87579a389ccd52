#pragma once

#include "EventDispatcher.h"

namespace wobblor
{

// The processor's dispatcher: delivers at once, on the posting thread, and forwards to
// the editor's dispatcher, which only queues. Never allocates or blocks.
class EventDispatcherAudio : public EventDispatcher
{
public:
    void post (const Event& event, bool forward) override;
};

}   // namespace wobblor
