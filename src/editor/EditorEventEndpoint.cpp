/*
 * Pairs the editor's dispatcher with the processor's for the editor's life and, on each
 * tickAllClients call, ticks every registered client in the order it was added.
 */
#include "EditorEventEndpoint.h"
#include "engine/events/EventDispatcherAudio.h"

namespace wobblor
{

EditorEventEndpoint::EditorEventEndpoint (EventDispatcherAudio* audioSide)
    : EventHandler (nullptr), audioDispatcher (audioSide)
{
    // The dispatcher is a member, so the handler parts can point at it only now.
    responderDispatcher = &dispatcher;
    posterTarget = &dispatcher;

    if (audioDispatcher != nullptr)
    {
        dispatcher.setPeer (audioDispatcher);
        audioDispatcher->setPeer (&dispatcher);
    }
}

EditorEventEndpoint::~EditorEventEndpoint()
{
    // Unlinking comes before clearing the clients and stopping the timer, so the processor stops
    // handing over events first.
    unlinkFromProcessor();
    tickClients.clear();
    dispatcher.stopTimer();
}

void EditorEventEndpoint::unlinkFromProcessor() noexcept
{
    // A peer pointing elsewhere, such as another editor linked since, is left as it is.
    if (audioDispatcher != nullptr && audioDispatcher->getPeer() == &dispatcher)
        audioDispatcher->setPeer (nullptr);

    dispatcher.setPeer (nullptr);
}

void EditorEventEndpoint::addTickClient (EditorTickClient* client)
{
    tickClients.push_back (client);
}

void EditorEventEndpoint::tickAllClients()
{
    for (auto* client : tickClients)
        client->tick();
}

}   // namespace wobblor
