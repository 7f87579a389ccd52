#include "EventDispatcherAudio.h"

void EventDispatcherAudio::post (const Event& event, bool forward)
{
    if (forward)
        forwardToPeer (event);

    deliver (event);
}
