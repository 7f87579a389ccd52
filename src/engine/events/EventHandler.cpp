#include "EventHandler.h"
#include "EventDispatcher.h"

void EventHandler::subscribe (int id)
{
    if (responderDispatcher != nullptr)
        responderDispatcher->addHandler (this, id);
}
