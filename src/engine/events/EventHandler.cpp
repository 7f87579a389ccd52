/*
 * Subscribes this handler at its own dispatcher; without a dispatcher, subscribing does nothing.
 */
#include "EventHandler.h"
#include "EventDispatcher.h"

namespace wobblor
{

void EventHandler::subscribe (int id)
{
    if (responderDispatcher != nullptr)
        responderDispatcher->addHandler (this, id);
}

}   // namespace wobblor
