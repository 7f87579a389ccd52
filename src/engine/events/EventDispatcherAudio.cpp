/*
 * Forwards first when asked, then delivers on the calling thread.
 */
#include "EventDispatcherAudio.h"

namespace wobblor
{

void EventDispatcherAudio::post (const Event& event, bool forward)
{
    if (forward)
        forwardToPeer (event);

    deliver (event);
}

}   // namespace wobblor
